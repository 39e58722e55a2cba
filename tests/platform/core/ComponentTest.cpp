// SPDX-License-Identifier: MIT
#include "platform/core/Component.h"

#include <gtest/gtest.h>

namespace {
// Checks ownership among components: a probe logs its name while it is destroyed, so the log shows
// the order in which an owner frees what it owns.
struct Probe : TComponent {
    Probe(TComponent *owner, std::vector<QString> *log, QString n) : TComponent(owner), log_(log)
    {
        setName(std::move(n));
    }
    ~Probe() override
    {
        // Owned probes go first, so their names reach the log ahead of this one's.
        destroyComponents();
        log_->push_back(name());
    }
    std::vector<QString> *log_;
};

TEST(Component, OwnerKeepsOrderFindsByNameAndDestroysLastFirst)
{
    std::vector<QString> log;
    auto *root = new Probe(nullptr, &log, "root");
    auto *a = new Probe(root, &log, "A");
    new Probe(root, &log, "B");
    new Probe(a, &log, "A1");
    ASSERT_EQ(root->componentCount(), 2);
    EXPECT_EQ(root->component(0), a);
    EXPECT_EQ(root->findComponent("b")->name(), "B");
    EXPECT_EQ(a->owner(), root);

    delete root;
    // B was made last and goes first; A frees A1 before logging itself.
    EXPECT_EQ(log, (std::vector<QString>{"B", "A1", "A", "root"}));
}

TEST(Component, DeletingAnOwnedComponentTakesItOffTheList)
{
    std::vector<QString> log;
    Probe root(nullptr, &log, "root");
    auto *a = new Probe(&root, &log, "A");
    delete a;
    EXPECT_EQ(root.componentCount(), 0);
}
} // namespace
