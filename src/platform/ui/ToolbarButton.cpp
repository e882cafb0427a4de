#include "platform/ui/ToolbarButton.h"

#include <QToolButton>

namespace ui {

void styleToolbarButton(QToolButton *button, QStyle::StandardPixmap picture)
{
    button->setIcon(button->style()->standardIcon(picture));
    button->setIconSize(QSize(16, 16));
    button->setFixedWidth(65);
    QFont bold = button->font();
    bold.setPointSize(8);
    bold.setBold(true);
    button->setFont(bold);
    QPalette navy = button->palette();
    navy.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    button->setPalette(navy);
    button->setFocusPolicy(Qt::NoFocus);
}

} // namespace ui
