#pragma once
// Checks made when the operator leaves a field: they count only for a move to another widget of
// the same window. A message box, another window or a popup taking the focus is no leaving.

class QEvent;
class QWidget;

// For a FocusOut event of a field of `window`: the widget of that window the focus went to, or
// nullptr when the event is no such move.
QWidget *focusMovedWithin(const QWidget *window, const QEvent *event);
