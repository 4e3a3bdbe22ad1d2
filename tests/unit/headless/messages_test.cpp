/*
 * Exercises the log that stands in for message boxes. Boxes are opened through a table of plain
 * functions and become entries in the log, and a question also takes the next answer from the
 * log's queue and returns it as the code its caller expects. The tests cover the recorded text,
 * the code for each pairing of answer and box, an empty queue, and calls made while no log exists.
 */
#include <gtest/gtest.h>

#include "headless/message_log.h"

using namespace kestrano::headless;

TEST(MessageLog, RecordsEveryBoxWithItsKindAndLines) {
    MessageLog log;
    KhMessageService *service = log.service();
    service->error("Could not open txt file: ", "/tmp/x.txt");
    service->warning("Only .bin particle file sequence can be imported!", nullptr);
    service->info(nullptr, nullptr);
    // The size is asserted first because the lines below index the entries.
    ASSERT_EQ(log.entries().size(), 3u);
    EXPECT_EQ(log.entries()[0].kind, MessageKind::Error);
    EXPECT_EQ(log.entries()[0].second, "/tmp/x.txt");
    EXPECT_EQ(log.entries()[1].kind, MessageKind::Warning);
    EXPECT_EQ(log.entries()[1].second, "");
    // A null line is stored as empty text, and the separator is printed only when there is a
    // second line. The two spaces before the bar are the message's own trailing space and the
    // separator's.
    EXPECT_EQ(log.print(), "error: Could not open txt file:  | /tmp/x.txt\n"
                           "warning: Only .bin particle file sequence can be imported!\n"
                           "info: \n");
}

TEST(MessageLog, QuestionsTakeQueuedAnswersInOrder) {
    MessageLog log;
    KhMessageService *service = log.service();
    // Each box answers with the buttons it has.
    using Box = int (*)(const char *, const char *, const char *);
    // An answer that a box has no button for falls back to the nearest one it has: All counts as
    // yes where there is no such button, and Cancel counts as no in a plain yes/no box.
    struct Case {
        Answer queued;
        Box box;
        const char *label;
        int code;
    } cases[] = {
        {Answer::Yes, service->yesNo, "yes/no", 1},
        {Answer::No, service->yesNo, "yes/no", 0},
        {Answer::All, service->yesNo, "yes/no", 1},
        {Answer::Cancel, service->yesNo, "yes/no", 0},
        {Answer::Yes, service->yesNoAll, "yes/no/all", KH_ANSWER_YES},
        {Answer::No, service->yesNoAll, "yes/no/all", KH_ANSWER_NO},
        {Answer::All, service->yesNoAll, "yes/no/all", KH_ANSWER_YES_TO_ALL},
        {Answer::Cancel, service->yesNoAll, "yes/no/all", KH_ANSWER_CANCEL},
        {Answer::Yes, service->yesNoCancel, "yes/no/cancel", KH_ANSWER_YES},
        {Answer::No, service->yesNoCancel, "yes/no/cancel", KH_ANSWER_NO},
        {Answer::All, service->yesNoCancel, "yes/no/cancel", KH_ANSWER_YES},
        {Answer::Cancel, service->yesNoCancel, "yes/no/cancel", KH_ANSWER_CANCEL},
        {Answer::Yes, service->okCancel, "OK/cancel", 1},
        {Answer::No, service->okCancel, "OK/cancel", 0},
        {Answer::All, service->okCancel, "OK/cancel", 1},
        {Answer::Cancel, service->okCancel, "OK/cancel", 0},
    };
    // All answers are queued before the first box opens, so the second loop must go through the
    // cases in the same order. A box that took no answer or two would shift every later code.
    for (const Case &c : cases)
        log.answers().push_back(c.queued);
    for (const Case &c : cases)
        EXPECT_EQ(c.box("T", "Q", nullptr), c.code) << answerName(c.queued) << " " << c.label;
    for (const Message &message : log.entries())
        EXPECT_TRUE(message.answered);
}

TEST(MessageLog, AnEmptyQueueAnswersNoOrCancelAndSaysSo) {
    MessageLog log;
    KhMessageService *service = log.service();
    // With nothing queued the fallback depends on the box: yes/no gives no, while yes/no/all gives
    // cancel.
    EXPECT_EQ(service->yesNo("Title", "Replace?", "second"), 0);
    EXPECT_EQ(service->yesNoAll("Title", "Replace all?", nullptr), KH_ANSWER_CANCEL);
    ASSERT_EQ(log.entries().size(), 2u);
    EXPECT_FALSE(log.entries()[0].answered);
    EXPECT_EQ(log.entries()[0].kind, MessageKind::Question);
    EXPECT_EQ(log.entries()[0].text(), "question: [Title] Replace? | second -> (unanswered) no");
    EXPECT_EQ(log.entries()[1].answer, Answer::Cancel);
}

// The message functions take no context: they record into the log alive now,
// and with none they show nothing and every question is cancelled.
TEST(MessageLog, BoxesGoToTheLogAliveNow) {
    KhMessageService service{};
    {
        MessageLog log;
        // The table is copied by value so that it can still be called after the log is destroyed
        // at the end of this block.
        service = *log.service();
        service.info("one", nullptr);
        EXPECT_EQ(log.entries().size(), 1u);
        EXPECT_EQ(service.askName("Name", "Object", "Cube"), nullptr);  // no name can be typed here
        EXPECT_EQ(log.entries().back().kind, MessageKind::Question);
    }
    service.error("nobody", "sees this");
    EXPECT_EQ(service.yesNo("T", "Q", nullptr), 0);
    EXPECT_EQ(service.yesNoAll("T", "Q", nullptr), KH_ANSWER_CANCEL);
    EXPECT_EQ(service.yesNoCancel("T", "Q", nullptr), KH_ANSWER_CANCEL);
    EXPECT_EQ(service.okCancel("T", "Q", nullptr), 0);
    MessageLog next;
    // The same copied functions reach the new log without being fetched again. The single entry
    // shows that the calls made in between were not saved up for it.
    service.warning("two", nullptr);
    ASSERT_EQ(next.entries().size(), 1u);
    EXPECT_EQ(next.entries()[0].first, "two");
}
