#pragma once

namespace ui {

// The wait cursor while a scope runs: shown on construction, restored when the scope ends, also when
// it ends with an exception. release() restores it early (before a dialog the user must answer).
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    void release();

private:
    bool m_active = true;
};

} // namespace ui
