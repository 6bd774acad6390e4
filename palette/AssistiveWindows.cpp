/*
 * Registers an accessibility factory with Qt that picks the two window classes by their
 * meta-object names.
 */
#include "AssistiveWindows.h"

#include "Main.h"
#include "desktop/Desktop.h"

#include <QAccessibleWidget>

namespace {

QAccessibleInterface* windowInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String(TMenuForm::staticMetaObject.className())
        || className == QLatin1String(TFrmDeskTop::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    // Null leaves the object to Qt's other factories.
    return nullptr;
}

} // namespace

void tellPaletteAndSurfaceAsWindows()
{
    // A static initialiser runs once, so repeated calls install nothing more.
    [[maybe_unused]] static const bool told = [] {
        QAccessible::installFactory(windowInterface);
        return true;
    }();
}
