/*
 * Opens the system's output, wording a failure for the user, and holds back repeated messages
 * about its loss.
 */
#include "SoundOutput.h"
#include "platform/Messages.h"

std::unique_ptr<SoundOutput> SoundOutput::open(QString& problem)
{
    QString why;
    std::unique_ptr<SoundOutput> output = openSystemOutput(why);
    // On success `problem` stays as the caller passed it.
    if (!output)
        problem = QStringLiteral("there is no sound output (%1)").arg(why);
    return output;
}

void SoundOutput::tellStopped()
{
    tellOnce("the sound output has stopped; the sounds stay silent.");
}

void SoundOutput::tellOnce(const char* line)
{
    // One flag serves every line, so a different line is dropped too until playsAgain().
    if (m_told)
        return;
    m_told = true;
    Messages::say(QString::fromUtf8(line));
}

void SoundOutput::playsAgain()
{
    m_told = false;
}
