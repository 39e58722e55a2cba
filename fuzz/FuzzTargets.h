// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

// The readers of outside files and text, each taking one input. They are run by the
// libFuzzer programs of this folder and replayed over the stored corpus by the tests.
// Each returns normally for every input; a crash, a sanitizer report or an escaping
// exception is the fault being looked for. The registry file goes on through the rules
// that turn its window geometry into the form's bounds, on screens of every size.
void fuzzRegistryFile(const std::uint8_t *data, std::size_t size);
void fuzzMoneyText(const std::uint8_t *data, std::size_t size);
void fuzzAliasFile(const std::uint8_t *data, std::size_t size);
void fuzzParadoxTable(const std::uint8_t *data, std::size_t size);
