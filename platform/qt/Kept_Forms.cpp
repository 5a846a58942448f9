#include "platform/qt/Kept_Forms.h"

#include <vector>

#include <QCoreApplication>
#include <QWidget>

namespace tessaran {

namespace {

std::vector<void (*)()> &keptForms()
{
    static std::vector<void (*)()> routines;
    return routines;
}

} // namespace

void QuietenForTearDown(QWidget *window)
{
    if (!window)
        return;
    QList<QObject *> objects = window->findChildren<QObject *>();
    objects.prepend(window);
    for (QObject *object : objects) {
        if (QCoreApplication *application = QCoreApplication::instance())
            QObject::disconnect(application, nullptr, object, nullptr);
        object->blockSignals(true);
    }
    window->hide();
}

void TearDownForm(QWidget *form)
{
    QuietenForTearDown(form);
    delete form;
}

void KeepUntilExit(void (*tearDown)())
{
    if (keptForms().empty())
        qAddPostRoutine(TearDownKeptForms);
    keptForms().push_back(tearDown);
}

void TearDownKeptForms()
{
    // A form torn down may have made another: each is taken as it comes.
    while (!keptForms().empty()) {
        void (*tearDown)() = keptForms().back();
        keptForms().pop_back();
        tearDown();
    }
}

} // namespace tessaran
