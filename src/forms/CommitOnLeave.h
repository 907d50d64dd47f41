#pragma once

namespace forms {

// A control whose typed value takes effect when the focus leaves it, and which
// may refuse that value. A command that reads the window's values (the report
// buttons' guard) asks it first and does not run when it refuses; the control
// then keeps the focus.
class CommitOnLeave {
public:
    // Accepts the typed value or refuses it, saying why; false when refused.
    virtual bool commitTyped() = 0;

protected:
    ~CommitOnLeave() = default;
};

} // namespace forms
