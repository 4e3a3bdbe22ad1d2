#include <gtest/gtest.h>

#include "headless/message_log.h"

using namespace kestrano::headless;

TEST(MessageLog, RecordsEveryBoxWithItsKindAndLines) {
    MessageLog log;
    KhMessageService *service = log.service();
    service->error(service->host, "Could not open txt file: ", "/tmp/x.txt");
    service->warning(service->host, "Only .bin particle file sequence can be imported!", nullptr);
    service->info(service->host, nullptr, nullptr);
    ASSERT_EQ(log.entries().size(), 3u);
    EXPECT_EQ(log.entries()[0].kind, MessageKind::Error);
    EXPECT_EQ(log.entries()[0].second, "/tmp/x.txt");
    EXPECT_EQ(log.entries()[1].kind, MessageKind::Warning);
    EXPECT_EQ(log.entries()[1].second, "");
    EXPECT_EQ(log.print(), "error: Could not open txt file:  | /tmp/x.txt\n"
                           "warning: Only .bin particle file sequence can be imported!\n"
                           "info: \n");
}

TEST(MessageLog, QuestionsTakeQueuedAnswersInOrder) {
    MessageLog log;
    KhMessageService *service = log.service();
    struct Case {
        Answer queued;
        bool withAll;
        int code;
    } cases[] = {
        {Answer::Yes, false, 1},
        {Answer::No, false, 0},
        {Answer::All, false, 1},
        {Answer::Cancel, false, 0},
        {Answer::Yes, true, KH_ANSWER_YES},
        {Answer::No, true, KH_ANSWER_NO},
        {Answer::All, true, KH_ANSWER_YES_TO_ALL},
        {Answer::Cancel, true, KH_ANSWER_CANCEL},
    };
    for (const Case &c : cases)
        log.answers().push_back(c.queued);
    for (const Case &c : cases) {
        int code = c.withAll ? service->yesNoAll(service->host, "T", "Q", nullptr)
                             : service->yesNo(service->host, "T", "Q", nullptr);
        EXPECT_EQ(code, c.code) << answerName(c.queued) << (c.withAll ? " yes/no/all" : " yes/no");
    }
    for (const Message &message : log.entries())
        EXPECT_TRUE(message.answered);
}

TEST(MessageLog, AnEmptyQueueAnswersNoOrCancelAndSaysSo) {
    MessageLog log;
    KhMessageService *service = log.service();
    EXPECT_EQ(service->yesNo(service->host, "Title", "Replace?", "second"), 0);
    EXPECT_EQ(service->yesNoAll(service->host, "Title", "Replace all?", nullptr), KH_ANSWER_CANCEL);
    ASSERT_EQ(log.entries().size(), 2u);
    EXPECT_FALSE(log.entries()[0].answered);
    EXPECT_EQ(log.entries()[0].kind, MessageKind::Question);
    EXPECT_EQ(log.entries()[0].text(), "question: [Title] Replace? | second -> (unanswered) no");
    EXPECT_EQ(log.entries()[1].answer, Answer::Cancel);
}
