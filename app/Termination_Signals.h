#pragma once
// The session's request to end the program (SIGTERM at logout or shutdown,
// SIGHUP when the terminal goes) reaches the event loop as a call, so that
// what can be kept is kept before the program ends.

#include <QObject>

#include <functional>

namespace tessaran {

class TTerminationSignals : public QObject {
    Q_OBJECT
public:
    // OnTerminationRequest runs from the event loop after a termination
    // signal, with nobody to answer a box from then on (SetNobodyToAnswer),
    // then End (by default every running event loop is left: a
    // question's, and the program's around it). A signal after
    // OnTerminationRequest has run ends the process at once; one before it
    // is part of the same request.
    explicit TTerminationSignals(std::function<void()> OnTerminationRequest, std::function<void()> End = {},
                                 QObject *parent = nullptr);
    ~TTerminationSignals() override;

private:
    void requested();
    std::function<void()> onTerminationRequest_;
    std::function<void()> end_;
    bool ending_ = false;
};

} // namespace tessaran
