// SPDX-License-Identifier: MIT
#pragma once

#include "support/ModuleFixture.h"

#include "PgTestServer.h"
#include "WireProxy.h"

#include <memory>

// The module on the test server with the tests' proxy between them, as an office's network
// would be: it counts the round trips and can lose an answer or the server itself. The
// proxy goes after the visit, so the module's connection closes before it does.
class ProxiedOffice : public ModuleFixture {
protected:
    DbDriver driver() const override { return DbDriver::Postgres; }

    void SetUp() override
    {
        ModuleFixture::SetUp();
        ASSERT_FALSE(HasFailure());
        proxy_ = std::make_unique<WireProxy>(pgServerPort());
        addToAliasConnection(throughPort(proxy_->port()));
    }
    void TearDown() override
    {
        ModuleFixture::TearDown();
        proxy_.reset();
    }

    WireProxy &proxy() { return *proxy_; }

private:
    std::unique_ptr<WireProxy> proxy_;
};
