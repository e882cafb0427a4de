#pragma once

#include <QStyle>

class QToolButton;

namespace ui {

// Look of a speed button on a form's toolbar: a small standard picture, a fixed width, a bold navy
// caption, and no focus (a speed button never takes the focus from the field being edited).
void styleToolbarButton(QToolButton *button, QStyle::StandardPixmap picture);

} // namespace ui
