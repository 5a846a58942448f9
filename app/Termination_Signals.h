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
    // Runs from the event loop after a termination signal; the event loop
    // is then left. A second signal ends the process at once.
    explicit TTerminationSignals(std::function<void()> OnTerminationRequest, QObject *parent = nullptr);
    ~TTerminationSignals() override;

private:
    void requested();
    std::function<void()> onTerminationRequest_;
};

} // namespace tessaran
