// A seeded stress run: random presses, drags and releases on the picture,
// tool clicks, menu commands, dialog input, copies and end commands, sent as
// real input events to a real palette and its surface. A hammer blow, a gas
// run and a gun drag let events run midway, and the run sees to it that
// actions arrive inside them. A broken invariant fails the run; under the
// asan build the sanitizers report everything else.
//
//   stress [ACTIONS] [SEED]

#include "Pixels.h"
#include "PlayFixture.h"
#include "ToolButtonsLookup.h"

#include "assets/Pictures.h"
#include "components/Random.h"
#include "components/TSpeedButton.h"
#include "desktop/Desktop.h"
#include "desktop/Surfaces.h"
#include "palette/Main.h"
#include "palette/PenDialog.h"
#include "sound/Sound.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QKeyEvent>
#include <QMap>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <typeinfo>
#include <vector>

namespace {

constexpr long DefaultActions = 60000;
constexpr std::uint32_t DefaultSeed = 20240611;
// From this many actions on, a run that never reached inside one of the
// operations below has gone wrong, not been unlucky.
constexpr long ActionsSureToLandEverywhere = 20000;
constexpr std::uint32_t MillisecondsPerDay = 24 * 60 * 60 * 1000;

// What lets events run midway and so takes actions inside itself.
enum Operation { HammerBlow, GasRun, GunDrag, OperationCount };
const char* const OperationNames[OperationCount] = { "hammer blows", "gas runs", "gun drags" };

const std::pair<Qt::MouseButton, const char*> MouseButtons[] = {
    { Qt::LeftButton, "left" },
    { Qt::RightButton, "right" },
    { Qt::MiddleButton, "middle" },
};

const Qt::Key SliderKeys[] = { Qt::Key_Left, Qt::Key_Right, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End };

// The parts of Qt's colour dialog that choose a colour when clicked.
// The colour dialog's fields are private classes of Qt's, declared with their
// meta-object in some versions and without it in others: known by either name.
bool isColourField(const QWidget* widget)
{
    const QByteArray type = typeid(*widget).name();
    const QByteArray meta = widget->metaObject()->className();
    for (const char* field : { "QWellArray", "QColorWell", "QColorPicker", "QColorLuminancePicker" })
        if (meta == field || type.contains(field))
            return true;
    return false;
}

const QString CopyKind = QStringLiteral("palette: copy");
const QString EndKind = QStringLiteral("palette: end");

void pressAndRelease(QWidget* target, Qt::MouseButton button, QPoint pressAt, QPoint releaseAt)
{
    QMouseEvent press(QEvent::MouseButtonPress, pressAt, target->mapToGlobal(pressAt), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    // The release may run a command that lets events run; the target is
    // not touched after it.
    QMouseEvent release(QEvent::MouseButtonRelease, releaseAt, target->mapToGlobal(releaseAt), button, Qt::NoButton,
        Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

void click(QWidget* target, Qt::MouseButton button = Qt::LeftButton, std::optional<QPoint> at = std::nullopt)
{
    const QPoint point = at.value_or(target->rect().center());
    pressAndRelease(target, button, point, point);
}

void pressKey(QWidget* target, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

// One thing the user could do now, how likely it is, and what it is called
// in the counts.
struct Choice {
    int weight;
    QString kind;
    std::function<void()> perform;
};

// The user, the screen and the speakers around one palette after another.
// The driver acts on a zero-time timer that it restarts before each action:
// whatever lets events run during the action, a modal dialog included,
// takes the next action inside it.
class StressRun : public Sounds {
public:
    StressRun(long actions, std::uint32_t seed)
        : m_target(actions)
        , m_seed(seed)
        , m_random(seed)
    {
        for (const ToolButton& tool : ToolButtons)
            m_toolCursors.push_back(*Pictures::loadCursor(QLatin1String(tool.cursor)));
        replaceProgramSounds(this);
        // The program's own random numbers, and the time of day the hammer
        // reseeds them from, come from the seed too.
        Random::setSeed(seed);
        Random::setClock([this] { return std::uint32_t(m_random() % MillisecondsPerDay); });
        Surfaces::setSettleTime(std::chrono::milliseconds(0));
        Surfaces::setScreenReader(eachPart([this](const ScreenPart& part) {
            return ScreenRead { Pixels::flat(part.area.size(), QColor::fromHsv(between(0, 359), 160, 220).rgb()), {} };
        }));
        m_actionTimer.setSingleShot(true);
        m_actionTimer.setInterval(0);
        QObject::connect(&m_actionTimer, &QTimer::timeout, &m_actionTimer, [this] { tick(); });
    }

    ~StressRun() override
    {
        m_palette.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Surfaces::setScreenReader(readScreen);
        Random::setClock(nullptr);
        replaceProgramSounds(nullptr);
    }

    void start()
    {
        m_elapsed.start();
        buildPalette();
        m_actionTimer.start();
    }

    // Prints the figures; false when the run never reached inside one of
    // the operations although it was long enough to.
    bool report() const
    {
        std::printf("stress: %ld actions from seed %u in %.1f s, %d palettes\n", m_actions, m_seed,
            m_elapsed.elapsed() / 1000.0, m_palettesBuilt);
        for (auto count = m_counts.cbegin(); count != m_counts.cend(); ++count)
            std::printf("  %-52s %8ld\n", qUtf8Printable(count.key()), count.value());
        std::printf("  %-52s %8ld\n", "(surface events outside the picture)", m_outside);
        std::printf("  %-52s %8zu\n", "(deepest nesting of actions)", m_deepest);
        std::printf("%-52s %8s %8s %8s\n", "landed inside", "actions", "copies", "ends");
        bool everywhere = true;
        for (int operation = 0; operation < OperationCount; ++operation) {
            const Landed& landed = m_landed[operation];
            std::printf("  %-50s %8ld %8ld %8ld\n", OperationNames[operation], landed.actions, landed.copies,
                landed.ends);
            everywhere = everywhere && landed.actions > 0 && landed.copies > 0 && landed.ends > 0;
        }
        if (everywhere || m_actions < ActionsSureToLandEverywhere)
            return true;
        std::fprintf(stderr, "stress: FAILED: some operation never took an action, a copy or an end inside it\n");
        return false;
    }

    // Sounds: silent, remembering only whether the gas hiss loops (one sound
    // at a time, as the player does); the crash and the hiss tell which
    // operation the current action started.
    void PlayOnce(const QString& name) override
    {
        m_hissing = false;
        if (name == QLatin1String("crash.wav"))
            markOperation(HammerBlow);
    }

    void PlayRepeating(const QString&) override
    {
        m_hissing = true;
        markOperation(GasRun);
    }

    void Stop() override { m_hissing = false; }

private:
    struct Landed {
        long actions = 0;
        long copies = 0;
        long ends = 0;
    };

    void tick()
    {
        m_actionTimer.start();
        adoptNewSurface();
        if (m_frames.empty() && !settle())
            return;
        const bool windingDown = m_actions >= m_target;
        const std::vector<Choice> choices = windingDown ? closingChoices() : possibleChoices();
        if (choices.empty())
            return;
        const Choice& choice = pick(choices);
        if (!windingDown)
            record(choice.kind);
        m_frames.emplace_back();
        m_deepest = std::max(m_deepest, m_frames.size());
        choice.perform();
        m_frames.pop_back();
    }

    // Between actions, with nothing running: a fresh palette after the end
    // command, the invariants otherwise. False once the run is over.
    bool settle()
    {
        if (m_ended)
            buildPalette();
        else
            checkIdle();
        if (m_actions < m_target || QApplication::activePopupWidget())
            return true;
        m_actionTimer.stop();
        QCoreApplication::quit();
        return false;
    }

    void buildPalette()
    {
        if (m_palette) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            expect(!m_surface, "the surface outlived the end command");
            m_palette.reset();
        }
        m_palette = std::make_unique<TMenuForm>();
        QObject::connect(m_palette.get(), &TMenuForm::closed, m_palette.get(), [this] { m_ended = true; });
        m_palette->show();
        m_ended = false;
        ++m_palettesBuilt;
    }

    void checkIdle()
    {
        expect(m_palette->isVisible(), "the palette stays hidden");
        expect(!m_hissing, "the gas hiss goes on after the gas run");
        std::vector<std::size_t> down;
        for (std::size_t tool = 0; tool < std::size(ToolButtons); ++tool)
            if ((m_palette.get()->*ToolButtons[tool].button)->Down())
                down.push_back(tool);
        expect(down.size() <= 1, "more than one tool is down");
        if (!down.empty()) {
            expect(FrmDeskTop && sameCursor(FrmDeskTop->cursor(), m_toolCursors[down.front()]),
                "the surface does not show the cursor of the tool that is down");
        }
        if (!FrmDeskTop) {
            expect(!m_palette->PanelTools->isVisible(), "the tools are offered before the first copy");
            expect(!Busy, "Busy is set before the first copy");
            return;
        }
        expect(FrmDeskTop->isVisible(), "the surface stays hidden");
        expect(m_palette->PanelTools->isVisible(), "the tools stay hidden after a copy");
        expect(FrmDeskTop->picture().size() == QGuiApplication::primaryScreen()->availableGeometry().size(),
            "the picture is not the size of the work area");
        expect(!Busy || FrmDeskTop->bomb.TimerBomb.isActive(), "Busy stays set with no explosion or gas run going");
    }

    // A surface made by a copy starts with the pointer at rest over it.
    void adoptNewSurface()
    {
        if (!FrmDeskTop || FrmDeskTop == m_surface)
            return;
        m_surface = FrmDeskTop;
        // Explosion frames and the gun's re-arming come at once instead of
        // after 200 and 20 ms: an explosion then spans a few actions, not
        // thousands, and nothing in the run depends on the clock.
        m_surface->bomb.TimerBomb.setInterval(0);
        m_surface->gun.TimerGun.setInterval(0);
        m_held = Qt::NoButton;
        m_lastReleased.reset();
        m_pointer = m_surface->ImageDeskTop->rect().center();
    }

    std::vector<Choice> closingChoices()
    {
        if (QWidget* modal = QApplication::activeModalWidget())
            return { { 1, {}, [modal] { pressKey(modal, Qt::Key_Escape); } } };
        if (QWidget* popup = QApplication::activePopupWidget())
            return { { 1, {}, [popup] { pressKey(popup, Qt::Key_Escape); } } };
        return {};
    }

    std::vector<Choice> possibleChoices()
    {
        if (QWidget* modal = QApplication::activeModalWidget())
            return dialogChoices(modal);
        if (QWidget* popup = QApplication::activePopupWidget()) {
            auto* menu = qobject_cast<QMenu*>(popup);
            expect(menu, "an unknown popup is open");
            return menuChoices(menu);
        }
        std::vector<Choice> choices;
        if (m_palette->isVisible())
            addPaletteChoices(choices);
        if (FrmDeskTop && FrmDeskTop->isVisible())
            addSurfaceChoices(choices);
        return choices;
    }

    std::vector<Choice> dialogChoices(QWidget* modal)
    {
        if (auto* dialog = qobject_cast<QColorDialog*>(modal)) {
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QPushButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
            QPushButton* cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
            expect(ok && cancel, "the colour dialog has no OK or Cancel button");
            std::vector<QWidget*> fields;
            for (QWidget* child : dialog->findChildren<QWidget*>())
                if (isColourField(child))
                    fields.push_back(child);
            expect(!fields.empty(), "the colour dialog has nothing to click a colour in");
            QWidget* field = fields[between(0, int(fields.size()) - 1)];
            const QPoint at(between(0, field->width() - 1), between(0, field->height() - 1));
            return {
                { 6, QStringLiteral("colour dialog: colour clicked"), [field, at] { click(field, Qt::LeftButton, at); } },
                { 2, QStringLiteral("colour dialog: OK"), [ok] { click(ok); } },
                { 1, QStringLiteral("colour dialog: Return"), [dialog] { pressKey(dialog, Qt::Key_Return); } },
                { 1, QStringLiteral("colour dialog: Cancel"), [cancel] { click(cancel); } },
                { 1, QStringLiteral("colour dialog: Escape"), [dialog] { pressKey(dialog, Qt::Key_Escape); } },
            };
        }
        auto* dialog = qobject_cast<TOKRightDlg*>(modal);
        expect(dialog, "an unknown modal window is open");
        const Qt::Key key = SliderKeys[between(0, int(std::size(SliderKeys)) - 1)];
        return {
            { 6, QStringLiteral("width dialog: slider key"), [dialog, key] { pressKey(dialog->TrkBarPen, key); } },
            { 2, QStringLiteral("width dialog: OK"), [dialog] { click(dialog->OKBtn); } },
            { 1, QStringLiteral("width dialog: Return"), [dialog] { pressKey(dialog, Qt::Key_Return); } },
            { 1, QStringLiteral("width dialog: Cancel"), [dialog] { click(dialog->CancelBtn); } },
            { 1, QStringLiteral("width dialog: Escape"), [dialog] { pressKey(dialog, Qt::Key_Escape); } },
        };
    }

    std::vector<Choice> menuChoices(QMenu* menu)
    {
        std::vector<Choice> choices {
            { 1, QStringLiteral("menu: closed by Escape"), [menu] { pressKey(menu, Qt::Key_Escape); } },
            { 1, QStringLiteral("menu: closed by a click elsewhere"),
                [menu] { click(menu, Qt::LeftButton, QPoint(-10, -10)); } },
        };
        const std::pair<QAction*, const char*> commands[] = {
            { m_palette->N1, "menu: N1 crayon colour" },
            { m_palette->N2, "menu: N2 crayon width" },
            { m_palette->N3, "menu: N3 gas colour" },
        };
        for (const auto& [action, kind] : commands) {
            if (menu->actions().contains(action)) {
                const QPoint at = menu->actionGeometry(action).center();
                choices.push_back({ 3, QLatin1String(kind), [menu, at] { click(menu, Qt::LeftButton, at); } });
            }
        }
        return choices;
    }

    void addPaletteChoices(std::vector<Choice>& choices)
    {
        // Copies and ends that come while an operation lets events run are
        // the ones that can catch the program out: they come more often then.
        const bool insideAnOperation
            = std::any_of(m_frames.begin(), m_frames.end(), [](const auto& frame) { return frame.has_value(); });
        const int boost = insideAnOperation ? 3 : 1;
        choices.push_back({ 2 * boost, CopyKind, [this] { click(m_palette->BTNLoad); } });
        choices.push_back({ boost, EndKind, [this] { click(m_palette->BTNEND); } });
        if (!m_palette->PanelTools->isVisible())
            return;
        for (const ToolButton& tool : ToolButtons) {
            TSpeedButton* button = m_palette.get()->*tool.button;
            choices.push_back({ 3, QStringLiteral("palette: tool ") + QLatin1String(tool.tool), [button] { click(button); } });
        }
        const std::pair<TSpeedButton*, const char*> withMenus[] = { { m_palette->BTNPEN, "crayon" },
            { m_palette->Btnpoison, "gas" } };
        for (const auto& [button, name] : withMenus) {
            choices.push_back({ 2, QStringLiteral("palette: right click on the ") + QLatin1String(name),
                [button] { click(button, Qt::RightButton); } });
            // Pressed, then released off the button: no menu.
            choices.push_back({ 1, QStringLiteral("palette: right press on the %1, released off it").arg(QLatin1String(name)),
                [button] { pressAndRelease(button, Qt::RightButton, button->rect().center(), QPoint(-4, -4)); } });
        }
    }

    void addSurfaceChoices(std::vector<Choice>& choices)
    {
        const bool dragging = m_held != Qt::NoButton;
        for (const auto& [button, name] : MouseButtons) {
            const QString suffix = QLatin1String(name);
            if (m_held.testFlag(button)) {
                choices.push_back({ 8, QStringLiteral("surface: release ") + suffix,
                    [this, button] { releaseOnPicture(button); } });
                continue;
            }
            // The tools answer the left button only.
            const int weight = button == Qt::LeftButton ? 12 : 4;
            choices.push_back({ dragging ? weight / 4 : weight, QStringLiteral("surface: press ") + suffix,
                [this, button] { pressOnPicture(button, false); } });
            if (m_lastReleased == button)
                choices.push_back({ 4, QStringLiteral("surface: double click ") + suffix,
                    [this, button] { pressOnPicture(button, true); } });
        }
        if (dragging)
            choices.push_back({ 40, QStringLiteral("surface: move while dragging"), [this] { moveOnPicture(); } });
        else
            choices.push_back({ 10, QStringLiteral("surface: move"), [this] { moveOnPicture(); } });
    }

    // The second press of a double click comes where the first one was.
    void pressOnPicture(Qt::MouseButton button, bool secondOfDouble)
    {
        if (!secondOfDouble)
            m_pointer = randomPoint();
        m_held |= button;
        sendToPicture(secondOfDouble ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, button);
    }

    void moveOnPicture()
    {
        if (m_held == Qt::NoButton)
            m_pointer = randomPoint();
        else
            m_pointer += QPoint(between(-40, 40), between(-40, 40));
        if (!Busy && m_palette->BtnGun->Down() && m_held.testFlag(Qt::LeftButton))
            markOperation(GunDrag);
        sendToPicture(QEvent::MouseMove, Qt::NoButton);
    }

    void releaseOnPicture(Qt::MouseButton button)
    {
        m_held &= ~Qt::MouseButtons(button);
        sendToPicture(QEvent::MouseButtonRelease, button);
    }

    // The state is updated before the event goes out: whatever the event
    // lets run sees the buttons as the user holds them.
    void sendToPicture(QEvent::Type type, Qt::MouseButton button)
    {
        m_lastReleased = type == QEvent::MouseButtonRelease ? std::optional(button) : std::nullopt;
        TImage* picture = FrmDeskTop->ImageDeskTop;
        m_outside += !picture->rect().contains(m_pointer);
        QMouseEvent event(type, m_pointer, picture->mapToGlobal(m_pointer), button, m_held, Qt::NoModifier);
        QCoreApplication::sendEvent(picture, &event);
    }

    // Mostly on the picture; now and then well off it, as far as a held
    // button reports the pointer.
    QPoint randomPoint()
    {
        const QSize size = FrmDeskTop->ImageDeskTop->size();
        if (between(0, 7) == 0)
            return { between(-size.width(), 2 * size.width()), between(-size.height(), 2 * size.height()) };
        return { between(0, size.width() - 1), between(0, size.height() - 1) };
    }

    void markOperation(Operation operation)
    {
        if (!m_frames.empty())
            m_frames.back() = operation;
    }

    void record(const QString& kind)
    {
        ++m_actions;
        ++m_counts[kind];
        bool inside[OperationCount] = {};
        for (const std::optional<Operation>& running : m_frames)
            if (running)
                inside[*running] = true;
        for (int operation = 0; operation < OperationCount; ++operation) {
            if (!inside[operation])
                continue;
            Landed& landed = m_landed[operation];
            ++landed.actions;
            landed.copies += kind == CopyKind;
            landed.ends += kind == EndKind;
        }
    }

    const Choice& pick(const std::vector<Choice>& choices)
    {
        std::vector<int> weights;
        for (const Choice& choice : choices)
            weights.push_back(choice.weight);
        return choices[std::discrete_distribution<std::size_t>(weights.begin(), weights.end())(m_random)];
    }

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    void expect(bool holds, const char* what) const
    {
        if (holds)
            return;
        std::fprintf(stderr, "stress: FAILED after %ld actions from seed %u: %s\n", m_actions, m_seed, what);
        std::_Exit(EXIT_FAILURE);
    }

    const long m_target;
    const std::uint32_t m_seed;
    std::mt19937 m_random;
    QTimer m_actionTimer;
    QElapsedTimer m_elapsed;
    std::vector<QCursor> m_toolCursors;

    std::unique_ptr<TMenuForm> m_palette;
    bool m_ended = false;
    int m_palettesBuilt = 0;
    QPointer<TFrmDeskTop> m_surface;

    // The mouse over the surface.
    Qt::MouseButtons m_held;
    QPoint m_pointer;
    std::optional<Qt::MouseButton> m_lastReleased;

    // One entry per action under way, innermost last, with the operation
    // it started, if any.
    std::vector<std::optional<Operation>> m_frames;
    std::size_t m_deepest = 0;
    bool m_hissing = false;

    long m_actions = 0;
    long m_outside = 0;
    QMap<QString, long> m_counts;
    Landed m_landed[OperationCount];
};

QtMessageHandler qtMessageHandler = nullptr;

// The offscreen platform says so each time a window asks it for something it
// cannot do: thousands of lines in a long run, and nothing to do with it.
void dropPlatformLimits(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.startsWith(QLatin1String("This plugin does not support")))
        qtMessageHandler(type, context, message);
}

std::optional<long> numberArgument(const QStringList& arguments, int index, long fallback, long most)
{
    if (arguments.size() <= index)
        return fallback;
    bool ok = false;
    const long value = arguments[index].toLong(&ok);
    if (!ok || value < 0 || value > most)
        return std::nullopt;
    return value;
}

} // namespace

int main(int argc, char* argv[])
{
    qtMessageHandler = qInstallMessageHandler(dropPlatformLimits);
    QApplication application(argc, argv);
    // The end command closes the palette; the run goes on with a new one.
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = QCoreApplication::arguments();
    const std::optional<long> actions = numberArgument(arguments, 1, DefaultActions, std::numeric_limits<long>::max());
    const std::optional<long> seed = numberArgument(arguments, 2, DefaultSeed, std::numeric_limits<std::uint32_t>::max());
    if (!actions || !seed || arguments.size() > 3) {
        std::fprintf(stderr, "usage: stress [ACTIONS] [SEED]\n");
        return 2;
    }
    StressRun run(*actions, std::uint32_t(*seed));
    run.start();
    application.exec();
    return run.report() ? EXIT_SUCCESS : EXIT_FAILURE;
}
