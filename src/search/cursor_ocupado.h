#pragma once

#include <QApplication>

// The busy cursor while a search statement runs; restored when the scope
// ends, also by an exception, before the error reaches the error dialog.
class CursorOcupado {
public:
    CursorOcupado() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorOcupado() { QApplication::restoreOverrideCursor(); }
    CursorOcupado(const CursorOcupado &) = delete;
    CursorOcupado &operator=(const CursorOcupado &) = delete;
};
