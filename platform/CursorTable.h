#pragma once

#include <QCursor>

#include <map>
#include <optional>

// The application's numbered cursors. A slot holds its own copy of a cursor,
// so putting a new cursor into a slot can never spoil the one put there.
namespace CursorTable {

void set(int slot, std::optional<QCursor> cursor);
// The slot's cursor, or the arrow for an empty slot.
QCursor get(int slot);
bool holds(int slot);

} // namespace CursorTable
