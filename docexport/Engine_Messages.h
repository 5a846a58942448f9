#pragma once
// What an engine reports while a command writes one document: gathered in
// place of raised, so that the command carries on and tells the person once
// at its end (a text no installed font can write, a picture left out)
// instead of staying silent or losing the whole document.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "docexport/Document_Engine.h"

namespace tessaran {

class TdeEngineMessages {
public:
    // Takes the engine's error event for its lifetime and gives back the
    // handler it had.
    explicit TdeEngineMessages(TdeCustomDocumentEngine &engine) : engine_(engine), previous_(engine.OnErrorMessage)
    {
        engine.OnErrorMessage = [this](TdeBaseComponent *, const std::exception &error) {
            const std::string message = error.what();
            if (std::find(messages_.begin(), messages_.end(), message) == messages_.end())
                messages_.push_back(message);
        };
    }
    ~TdeEngineMessages() { engine_.OnErrorMessage = previous_; }
    TdeEngineMessages(const TdeEngineMessages &) = delete;
    TdeEngineMessages &operator=(const TdeEngineMessages &) = delete;

    // Each message once, in the order first reported.
    const std::vector<std::string> &Messages() const { return messages_; }
    bool Empty() const { return messages_.empty(); }

    // One message box's text ("\r" line breaks) naming the document: the
    // first few messages and how many more there were.
    std::string Text(const std::string &document) const
    {
        const std::size_t shown = std::min<std::size_t>(messages_.size(), 5);
        std::string text = "The PDF document was made, but not all of it could be written as given:\r\r" + document +
                           "\r";
        for (std::size_t i = 0; i < shown; ++i)
            text += "\r" + messages_[i];
        if (messages_.size() > shown)
            text += "\r... and " + std::to_string(messages_.size() - shown) + " more.";
        return text + "\r";
    }

private:
    TdeCustomDocumentEngine &engine_;
    TdeErrorMessageEvent previous_;
    std::vector<std::string> messages_;
};

} // namespace tessaran
