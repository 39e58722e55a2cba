// SPDX-License-Identifier: MIT
#pragma once

#include "platform/testing/RecordingDialogs.h"

#include <gtest/gtest.h>

// The recording dialog service for one test: answers queued with answer() that no box
// took fail the test when the scope ends.
class ScopedRecordingDialogs : public RecordingDialogs {
public:
    ~ScopedRecordingDialogs() override
    {
        if (unusedAnswers() > 0)
            ADD_FAILURE() << unusedAnswers() << " queued dialog answer(s) were never used; boxes shown: "
                          << texts().join(QStringLiteral(" | ")).toStdString();
        discardAnswers();
    }
};
