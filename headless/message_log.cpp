/*
 * Records what modules say through the host's message calls and answers their questions from a
 * queue. The constructor fills two C service records that carry the log as their host pointer; the
 * callbacks turn that pointer back into the log and end in add or ask. Both append to one list, so
 * messages, log lines and questions keep the order in which they came. No question waits for a
 * person: when the queue is empty, a fixed refusing answer is used and marked as unanswered.
 */
#include "headless/message_log.h"

namespace kestrano::headless {

namespace {

// Valid only for the pointer the constructor stored; any other host makes this cast undefined.
MessageLog &logOf(void *host) { return *static_cast<MessageLog *>(host); }

// A std::string must not be built from a null pointer, so null becomes empty text here.
std::string orEmpty(const char *text) { return text ? text : ""; }

}  // namespace

std::string_view messageKindName(MessageKind kind) {
    switch (kind) {
    case MessageKind::Info: return "info";
    case MessageKind::Error: return "error";
    case MessageKind::Warning: return "warning";
    case MessageKind::Question: return "question";
    case MessageKind::Panel: return "panel";
    case MessageKind::Log: return "log";
    }
    // Reached only by a value outside the enumeration.
    return "unknown";
}

std::string_view answerName(Answer answer) {
    switch (answer) {
    case Answer::Yes: return "yes";
    case Answer::No: return "no";
    case Answer::Cancel: return "cancel";
    case Answer::All: return "all";
    }
    return "unknown";
}

std::optional<Answer> parseAnswer(std::string_view text) {
    // Searches through answerName, so both directions share one set of words. The match is exact:
    // "yes" is found, "Yes" is not.
    for (Answer answer : {Answer::Yes, Answer::No, Answer::Cancel, Answer::All})
        if (answerName(answer) == text)
            return answer;
    return std::nullopt;
}

// A question titled Save with the text Overwrite? and no queued answer reads: question: [Save]
// Overwrite? -> (unanswered) no.
std::string Message::text() const {
    std::string line(messageKindName(kind));
    line += ": ";
    if (kind == MessageKind::Question && !title.empty())
        line += "[" + title + "] ";
    line += first;
    if (!second.empty())
        line += " | " + second;
    if (kind == MessageKind::Question)
        line +=
            answered ? " -> " + std::string(answerName(answer)) : " -> (unanswered) " + std::string(answerName(answer));
    return line;
}

// The C calls of MessageLog's service records, each a named function.
struct MessageLogCalls {
    static void messageInfo(void *host, const char *first, const char *second) {
        logOf(host).add(MessageKind::Info, first, second);
    }

    static void messageError(void *host, const char *first, const char *second) {
        logOf(host).add(MessageKind::Error, first, second);
    }

    static void messageWarning(void *host, const char *first, const char *second) {
        logOf(host).add(MessageKind::Warning, first, second);
    }

    static int messageYesNo(void *host, const char *title, const char *first, const char *second) {
        return logOf(host).ask(title, first, second, false);
    }

    static int messageYesNoAll(void *host, const char *title, const char *first, const char *second) {
        return logOf(host).ask(title, first, second, true);
    }

    static void postLine(void *host, int kind, const char *text) {
        // Any kind other than error or warning is logged as info.
        const char *word = kind == KH_LOG_ERROR ? "error: " : kind == KH_LOG_WARNING ? "warning: " : "info: ";
        const std::string line = word + orEmpty(text);
        logOf(host).add(MessageKind::Log, line.c_str(), nullptr);
    }
};

MessageLog::MessageLog() {
    // The record points back at this object, so the log must stay at the same address while
    // modules can call through it.
    service_.host = this;
    service_.info = MessageLogCalls::messageInfo;
    service_.error = MessageLogCalls::messageError;
    service_.warning = MessageLogCalls::messageWarning;
    service_.yesNo = MessageLogCalls::messageYesNo;
    service_.yesNoAll = MessageLogCalls::messageYesNoAll;
    logService_.host = this;
    logService_.post = MessageLogCalls::postLine;
}

// Returns copies, so the result stays valid while the log grows.
std::vector<Message> MessageLog::ofKind(MessageKind kind) const {
    std::vector<Message> result;
    for (const Message &message : entries_)
        if (message.kind == kind)
            result.push_back(message);
    return result;
}

void MessageLog::add(MessageKind kind, const char *first, const char *second) {
    Message message;
    message.kind = kind;
    message.first = orEmpty(first);
    message.second = orEmpty(second);
    entries_.push_back(std::move(message));
}

int MessageLog::ask(const char *title, const char *first, const char *second, bool withAll) {
    Message message;
    message.kind = MessageKind::Question;
    message.title = orEmpty(title);
    message.first = orEmpty(first);
    message.second = orEmpty(second);
    // Each question uses up one answer from the front, whichever of the two boxes asked it.
    if (!answers_.empty()) {
        message.answer = answers_.front();
        message.answered = true;
        answers_.pop_front();
    } else {
        // The fallback is the refusing choice of each box: cancel where that button exists,
        // otherwise no.
        message.answer = withAll ? Answer::Cancel : Answer::No;
    }
    // A yes/no box has no "all" or "cancel" button: all counts as yes, cancel as no.
    int code;
    // Only the returned code is adapted to the box; the entry keeps the answer as queued. For a
    // yes/no box, a queued all returns 1 and still prints as all.
    switch (message.answer) {
    case Answer::Yes: code = withAll ? KH_ANSWER_YES : 1; break;
    case Answer::All: code = withAll ? KH_ANSWER_YES_TO_ALL : 1; break;
    case Answer::No: code = withAll ? KH_ANSWER_NO : 0; break;
    case Answer::Cancel:
    default: code = withAll ? KH_ANSWER_CANCEL : 0; break;
    }
    entries_.push_back(std::move(message));
    return code;
}

std::string MessageLog::print() const {
    std::string out;
    for (const Message &message : entries_)
        out += message.text() + "\n";
    return out;
}

}  // namespace kestrano::headless
