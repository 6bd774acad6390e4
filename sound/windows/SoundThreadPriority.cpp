#include "sound/SoundThreadPriority.h"

#include <windows.h>

#include <avrt.h>

// The thread's task with the Multimedia Class Scheduler, as Windows
// schedules its own audio.
struct SoundThreadPriority::Grant {
    HANDLE task = nullptr;
};

SoundThreadPriority::SoundThreadPriority()
    : m_grant(new Grant)
{
    DWORD index = 0;
    m_grant->task = AvSetMmThreadCharacteristicsW(L"Pro Audio", &index);
}

SoundThreadPriority::~SoundThreadPriority()
{
    if (m_grant->task)
        AvRevertMmThreadCharacteristics(m_grant->task);
}

QString SoundThreadPriority::grantedBy() const
{
    return m_grant->task ? QStringLiteral("the Multimedia Class Scheduler") : QString();
}
