/*
 * Gives toolbar buttons, headings and toolbars their common look through fonts and palettes.
 * styleToolbarButton() builds on setBoldNavyCaption().
 */
#include "platform/ui/ToolbarButton.h"

#include <QToolButton>

namespace ui {

void styleToolbarButton(QToolButton *button, QStyle::StandardPixmap picture)
{
    button->setIcon(button->style()->standardIcon(picture));
    button->setIconSize(QSize(16, 16));
    button->setFixedWidth(65);
    QFont small = button->font();
    small.setPointSize(8);
    button->setFont(small);
    // Has to follow setFont(): it copies the button's current font, size 8 included, and adds
    // bold. Setting `small` afterwards would take the bold away, as it was copied before.
    setBoldNavyCaption(button);
    button->setFocusPolicy(Qt::NoFocus);
}

void setBoldNavyCaption(QWidget *widget, QPalette::ColorRole role)
{
    QFont bold = widget->font();
    bold.setBold(true);
    widget->setFont(bold);
    // Only while enabled: a disabled button keeps the style's grey caption, so that it looks disabled.
    QPalette navy = widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        navy.setColor(group, role, QColor(0, 0, 128));
    widget->setPalette(navy);
}

void setWhiteBackground(QWidget *widget)
{
    QPalette white = widget->palette();
    white.setColor(QPalette::Window, Qt::white);
    widget->setPalette(white);
}

} // namespace ui
