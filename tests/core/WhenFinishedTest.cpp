#include "core/WhenFinished.h"

#include "support/TestTime.h"

#include <QCoreApplication>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <memory>

namespace nubo {
namespace {

// The handler gets the only reference to the result, so where it hands the
// result on (a store, a worker that frees it) is where it lives or dies; a copy
// left in the future would be freed later on the handler's thread.
TEST(WhenFinished, TheHandlerHoldsTheOnlyReferenceToTheResult) {
    QObject context;
    long references = -1;
    whenFinished(QtConcurrent::run([] { return std::make_shared<int>(7); }), &context,
                 [&](std::shared_ptr<int> result) { references = result.use_count(); });
    ASSERT_TRUE(test::waitFor([&] { return references != -1; }, 10000));
    EXPECT_EQ(references, 1);
}

}  // namespace
}  // namespace nubo
