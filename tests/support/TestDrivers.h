// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

// The database products the engine runs on, and suites whose cases run on each of them. A
// fixture says which driver it sets up through a virtual driver(); these templates answer it
// from the test's parameter.
enum class DbDriver { Sqlite, Postgres };

inline std::string driverName(DbDriver driver)
{
    return driver == DbDriver::Postgres ? "Postgres" : "Sqlite";
}
inline void PrintTo(DbDriver driver, std::ostream *out) { *out << driverName(driver); }

// A suite whose every case runs once on each driver:
//     using TableTest = OnEachDriver<TableFixture>;  TEST_P(TableTest, ...)
//     DURF_ON_EACH_DRIVER(TableTest);
template <class Fixture>
class OnEachDriver : public Fixture, public ::testing::WithParamInterface<DbDriver> {
protected:
    DbDriver driver() const override { return this->GetParam(); }
};

// A table of cases that runs once on each driver; testCase() is the case.
//     DURF_CASES_ON_EACH_DRIVER(Prefix, Suite, ::testing::ValuesIn(cases), caseName)
// where caseName(const Case &) gives the case's part of the test name.
template <class Fixture, class Case>
class OnEachDriverWith : public Fixture, public ::testing::WithParamInterface<std::tuple<DbDriver, Case>> {
protected:
    DbDriver driver() const override { return std::get<0>(this->GetParam()); }
    const Case &testCase() const { return std::get<1>(this->GetParam()); }
};

inline auto EachDriver = ::testing::Values(DbDriver::Sqlite, DbDriver::Postgres);

#define DURF_ON_EACH_DRIVER(Suite)                                                                        \
    INSTANTIATE_TEST_SUITE_P(Drivers, Suite, EachDriver,                                                   \
                             [](const ::testing::TestParamInfo<DbDriver> &info) { return driverName(info.param); })

#define DURF_CASES_ON_EACH_DRIVER(Prefix, Suite, cases, caseName)                                         \
    INSTANTIATE_TEST_SUITE_P(Prefix, Suite, ::testing::Combine(EachDriver, cases), [](const auto &info) { \
        return driverName(std::get<0>(info.param)) + "_" + std::string(caseName(std::get<1>(info.param)));  \
    })

// The same for cases without names of their own: numbered.
#define DURF_NUMBERED_CASES_ON_EACH_DRIVER(Prefix, Suite, cases)                                          \
    INSTANTIATE_TEST_SUITE_P(Prefix, Suite, ::testing::Combine(EachDriver, cases), [](const auto &info) { \
        return driverName(std::get<0>(info.param)) + "_" + std::to_string(info.index);                     \
    })
