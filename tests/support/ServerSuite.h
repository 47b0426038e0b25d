#pragma once

#include "support/FbTestServer.h"

#include <gtest/gtest.h>

// A test suite whose tests share one private Firebird server, started before
// the first test and stopped after the last; where no server is installed the
// tests are skipped. Fixture is the fixture the suite's tests build on.
template <class Fixture>
class WithServer : public Fixture {
protected:
    using Fixture::Fixture;

    static void SetUpTestSuite()
    {
        if (!FbTestServer::available())
            return;
        server = new FbTestServer;
        QString error;
        if (!server->start(&error)) {
            delete server;
            server = nullptr;
            FAIL() << error.toStdString();
        }
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        if (!server)
            GTEST_SKIP() << "no Firebird server installed";
        Fixture::SetUp();
    }

    static inline FbTestServer* server = nullptr;
};

using ServerSuite = WithServer<::testing::Test>;
