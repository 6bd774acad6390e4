#pragma once

#include <windows.h>

// Owns a handle of the system's, such as an event, and closes it.
class WinHandle {
public:
    explicit WinHandle(HANDLE handle)
        : m_handle(handle)
    {
    }
    ~WinHandle()
    {
        if (m_handle)
            CloseHandle(m_handle);
    }
    WinHandle(const WinHandle&) = delete;
    WinHandle& operator=(const WinHandle&) = delete;

    HANDLE get() const { return m_handle; }

private:
    const HANDLE m_handle;
};
