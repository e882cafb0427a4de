/*
 * Pushes one override cursor and restores it once: m_active keeps the destructor from restoring
 * again after release().
 */
#include "platform/ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace ui {

WaitCursor::WaitCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    release();
}

void WaitCursor::release()
{
    if (m_active) QGuiApplication::restoreOverrideCursor();
    m_active = false;
}

} // namespace ui
