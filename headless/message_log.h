// Message boxes the module showed, and the answers its questions get.
#ifndef KESTRANO_HEADLESS_MESSAGE_LOG_H
#define KESTRANO_HEADLESS_MESSAGE_LOG_H

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostapi/messages.h"

namespace kestrano::headless {

/// Info, error and warning are the module's boxes; Question is a box with
/// buttons to answer; Panel is the host's own note about a panel action (the
/// message of a disabled control, a refused read-only edit, a bad call).
enum class MessageKind { Info, Error, Warning, Question, Panel };

/// The buttons of a question box.
enum class Question { YesNo, YesNoAll, YesNoCancel, OkCancel };

/// An artist's answer to a question.
enum class Answer { Yes, No, Cancel, All };

std::string_view messageKindName(MessageKind kind);
std::string_view answerName(Answer answer);
/// "yes", "no", "cancel" or "all".
std::optional<Answer> parseAnswer(std::string_view text);

struct Message {
    MessageKind kind = MessageKind::Info;
    std::string first;
    /// Empty when the module gave none.
    std::string second;
    /// Questions only: the box title, the answer given, and whether the queue had one.
    std::string title;
    Answer answer = Answer::No;
    bool answered = false;

    /// One line: `kind: first | second`, and for questions the title and answer.
    std::string text() const;
};

/// The record of every box, and the queue of answers for questions. Questions
/// take answers from the front of the queue; an empty queue answers "no" to a
/// yes/no box and "cancel" to the others and marks the box unanswered.
///
/// The host's message functions take no context: they record into the log
/// made last that is still alive (the Host's own, in a Host).
struct MessageLogCalls;

class MessageLog {
public:
    MessageLog();
    ~MessageLog();
    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;

    const std::vector<Message> &entries() const { return entries_; }
    /// Entries of one kind, in order.
    std::vector<Message> ofKind(MessageKind kind) const;
    void clear() { entries_.clear(); }

    std::deque<Answer> &answers() { return answers_; }

    /// Records a box; `second` may be null.
    void add(MessageKind kind, const char *first, const char *second);
    /// KH_ANSWER_ code for a yes/no/all or yes/no/cancel box, 1/0 for a
    /// yes/no or OK/cancel box.
    int ask(const char *title, const char *first, const char *second, Question question);

    /// The "Info Messages 3" record; lives as long as the log.
    KhMessageService *service() { return &service_; }

    /// Every entry, one line each.
    std::string print() const;

private:
    friend struct MessageLogCalls;
    std::vector<Message> entries_;
    std::deque<Answer> answers_;
    KhMessageService service_{};
};

}  // namespace kestrano::headless

#endif
