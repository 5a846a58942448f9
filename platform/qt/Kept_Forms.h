#pragma once
// Forms the program keeps alive between uses, and the windows it owns, are
// torn down at exit while each is still whole. A form deleted as it is (or
// by its parent's destructor) is hidden by QWidget's own destructor: the
// focus change, an open cell's commit or a focus-out reach the form's
// lambdas when only its QWidget part is left. So the form's signals are cut
// first, then it is hidden whole, then deleted.

#include <utility>

class QWidget;

namespace tessaran {

// Cuts every signal of the window and of everything in it, and its
// connections to the application's signals, then hides it: whatever the
// hiding moves (focus, an open editor) reaches no slot of it.
void QuietenForTearDown(QWidget *window);
// Quietens the form, then deletes it.
void TearDownForm(QWidget *form);

// Registers what tears down one kept form. TearDownKeptForms runs every
// registered one, the newest first; a run that ends without it (a test's
// application) has them run as the application's post routines.
void KeepUntilExit(void (*tearDown)());
void TearDownKeptForms();

// Runs TearDownKeptForms as it ends: declared after the main window, on
// every way out of the program's run the kept forms go before the window
// and the application.
struct TKeptFormsTearDown {
    TKeptFormsTearDown() = default;
    TKeptFormsTearDown(const TKeptFormsTearDown &) = delete;
    TKeptFormsTearDown &operator=(const TKeptFormsTearDown &) = delete;
    ~TKeptFormsTearDown() { TearDownKeptForms(); }
};

// The one form of its kind, made at its first use and kept until exit.
template <typename Form> Form &KeptForm()
{
    static Form *instance = nullptr;
    if (!instance) {
        instance = new Form;
        KeepUntilExit([] { TearDownForm(std::exchange(instance, nullptr)); });
    }
    return *instance;
}

} // namespace tessaran
