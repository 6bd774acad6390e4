#pragma once

#include <QByteArray>

// sway's own commands, sent on sway's socket ($SWAYSOCK) the way its swaymsg
// sends them. Only a sway of this user's own is spoken to: a socket whose
// other end runs as anyone else is left alone.
namespace SwayCommands {

// Runs one command, as a key binding of sway's configuration would; true
// when sway says that it did. False at once where no sway of ours listens.
bool run(const QByteArray& command);

} // namespace SwayCommands
