#pragma once

#include "platform/ui/QueryModel.h"

#include <QLatin1String>

namespace ui {

// The usual kinds of grid column, so that a form's column list reads as a table.

inline GridColumn column(const char *fieldName, const QString &caption, int width = -1)
{
    GridColumn c;
    c.fieldName = QLatin1String(fieldName);
    c.caption = caption;
    c.width = width;
    return c;
}

// Read-only long text: the first line in the cell, the whole text in a popup.
inline GridColumn memoColumn(const char *fieldName, const QString &caption, int width)
{
    GridColumn c = column(fieldName, caption, width);
    c.popupMemo = true;
    return c;
}

inline GridColumn hiddenColumn(const char *fieldName)
{
    GridColumn c = column(fieldName, QString());
    c.visible = false;
    return c;
}

} // namespace ui
