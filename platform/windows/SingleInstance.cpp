#include "platform/SingleInstance.h"

#include <QMetaObject>

#include <climits>
#include <string>
#include <thread>

#include <windows.h>

// Named objects of the session's own namespace (Local\), which only the
// session's processes see and whose default security is the creating
// user's: a mutex that the first start owns, a semaphore a later start
// counts its request on and another on which the first counts its answers.
// An object lasts as long as a handle to it is open, and a mutex whose owner
// ends is given to the next that waits for it, so nothing of a program that
// was killed stands in a later start's way.
namespace {

// A first start answers from its event loop, which nothing holds up for long.
constexpr DWORD AnswerTime = 5000;

class Handle {
public:
    explicit Handle(HANDLE handle = nullptr)
        : m_handle(handle)
    {
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle()
    {
        if (m_handle)
            CloseHandle(m_handle);
    }

    HANDLE get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    HANDLE m_handle;
};

struct Objects {
    explicit Objects(const std::wstring& name)
        // The semaphores before the mutex: a later start that finds the
        // mutex finds them too.
        : asked(CreateSemaphoreW(nullptr, 0, LONG_MAX, (name + L".asked").c_str()))
        , answered(CreateSemaphoreW(nullptr, 0, LONG_MAX, (name + L".answered").c_str()))
        , held((SetLastError(ERROR_SUCCESS), CreateMutexW(nullptr, TRUE, name.c_str())))
        , first(held && GetLastError() != ERROR_ALREADY_EXISTS)
    {
    }

    Handle asked;
    Handle answered;
    Handle held;
    const bool first;
};

// The first start's objects, and the thread that waits for requests and
// hands each to the GUI thread.
class SessionPlace : public SingleInstance::Place {
public:
    SessionPlace(std::unique_ptr<Objects> objects, SingleInstance* instance)
        : m_objects(std::move(objects))
        , m_listener([this, instance] { listen(instance); })
    {
    }

    ~SessionPlace() override
    {
        SetEvent(m_stop.get());
        m_listener.join();
    }

private:
    void listen(SingleInstance* instance)
    {
        const HANDLE waits[] = { m_stop.get(), m_objects->asked.get() };
        while (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
            const HANDLE answered = m_objects->answered.get();
            QMetaObject::invokeMethod(instance, [instance, answered] {
                emit instance->forwardAsked({});
                ReleaseSemaphore(answered, 1, nullptr);
            }, Qt::QueuedConnection);
        }
    }

    const std::unique_ptr<Objects> m_objects;
    const Handle m_stop { CreateEventW(nullptr, TRUE, FALSE, nullptr) };
    std::thread m_listener;
};

} // namespace

SingleInstance::SingleInstance(const QString& name, const WindowManager::UserStart&)
{
    auto objects = std::make_unique<Objects>(L"Local\\" + name.toStdWString());
    if (!objects->asked || !objects->answered || !objects->held)
        return;
    if (!objects->first) {
        // Windows lets a program take the foreground only when the user has
        // just used it, as with this start; it may hand that on.
        AllowSetForegroundWindow(ASFW_ANY);
        ReleaseSemaphore(objects->asked.get(), 1, nullptr);
        if (WaitForSingleObject(objects->answered.get(), AnswerTime) == WAIT_OBJECT_0) {
            m_start = Start::HandedOn;
            return;
        }
        // A first that ended before it answered leaves its mutex to this
        // start, which is then the first.
        const DWORD taken = WaitForSingleObject(objects->held.get(), 0);
        if (taken != WAIT_ABANDONED && taken != WAIT_OBJECT_0) {
            m_start = Start::Unanswered;
            return;
        }
    }
    m_place = std::make_unique<SessionPlace>(std::move(objects), this);
}

SingleInstance::~SingleInstance() = default;
