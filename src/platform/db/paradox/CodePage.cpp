// SPDX-License-Identifier: MIT
#include "platform/db/paradox/CodePage.h"

#include "platform/core/CodePage.h"
#include <cstdint>
#include <map>
#include <mutex>

namespace {

// Resolves a code page number to a decoder and turns stored bytes into text. A number must be in
// the list of known pages and be known to the system converter as well. A single-byte page gets a
// 256-entry table, built from the converter one byte at a time, then corrected, cached behind a
// mutex and shared by later decoders of that page. A double-byte page keeps only its number and
// goes through the converter at each decode, with three control characters put back afterwards if
// a probe showed them swapped.
enum class Kind { Dos, Windows, DoubleByte };

struct Known {
    int number;
    Kind kind;
};

// The kind decides how a page is decoded: DoubleByte bypasses the table, and Windows alone has its
// C1 and private-use results refused. A number missing here yields no decoder.
constexpr Known KnownPages[] = {
    {437, Kind::Dos},      {737, Kind::Dos},      {775, Kind::Dos},      {850, Kind::Dos},
    {852, Kind::Dos},      {855, Kind::Dos},      {857, Kind::Dos},      {860, Kind::Dos},
    {861, Kind::Dos},      {862, Kind::Dos},      {863, Kind::Dos},      {865, Kind::Dos},
    {866, Kind::Dos},      {869, Kind::Dos},      {874, Kind::Windows},  {1250, Kind::Windows},
    {1251, Kind::Windows}, {1252, Kind::Windows}, {1253, Kind::Windows}, {1254, Kind::Windows},
    {1255, Kind::Windows}, {1256, Kind::Windows}, {1257, Kind::Windows}, {1258, Kind::Windows},
    {932, Kind::DoubleByte}, {936, Kind::DoubleByte}, {949, Kind::DoubleByte}, {950, Kind::DoubleByte},
};

// Where the engine's table says otherwise than the converter's; 0 for a byte the code page
// does not define.
struct Difference {
    int page;
    std::uint8_t byte;
    char16_t character;
};

constexpr char16_t MicroSign = 0x00B5;
constexpr Difference Differences[] = {
    {437, 0xE6, MicroSign}, {860, 0xE6, MicroSign}, {861, 0xE6, MicroSign}, {862, 0xE6, MicroSign},
    {863, 0xE6, MicroSign}, {865, 0xE6, MicroSign},
    {852, 0xAA, 0x00AC}, // not sign
    {869, 0x88, 0x00B7}, // middle dot, not the Greek ano teleia
    {869, 0xEF, 0x0384}, // Greek tonos, not the acute accent
    {1253, 0xAA, 0},
};

bool isC1Control(char16_t c)
{
    return c >= 0x80 && c <= 0x9F;
}

bool isPrivateUse(char16_t c)
{
    return c >= 0xE000 && c <= 0xF8FF;
}

} // namespace

std::optional<CodePage> CodePage::of(int number)
{
    const Known *known = nullptr;
    for (const Known &k : KnownPages) {
        if (k.number == number)
            known = &k;
    }
    if (!known || !codePageKnown(number))
        return std::nullopt;
    CodePage page;
    if (known->kind == Kind::DoubleByte) {
        page.doubleByte_ = number;
        // One probe byte tells whether this system's converter swaps the controls, so decode()
        // corrects them only where needed.
        page.swapsControls_ = decodeCodePage(number, QByteArrayView("\x1A", 1)) == QString(QChar(0x1C));
        return page;
    }

    // The single-byte tables are made once per code page and shared.
    static std::mutex made;
    static std::map<int, std::shared_ptr<const SingleByte>> tables;
    // Held until return, because the lookup below may insert into the map and the table may still
    // have to be filled.
    const std::lock_guard lock(made);
    std::shared_ptr<const SingleByte> &table = tables[number];
    if (!table) {
        auto bytes = std::make_shared<SingleByte>();
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const std::optional<QString> c = decodeCodePage(number, QByteArrayView(&byte, 1));
            // Undefined also stands for a byte that gives no single UTF-16 unit, so each entry is
            // one unit or a refusal.
            char16_t mapped = !c || c->size() != 1 ? Undefined : c->at(0).unicode();
            if (b < 0x80)
                mapped = static_cast<char16_t>(b);
            else if (known->kind == Kind::Windows && (isC1Control(mapped) || isPrivateUse(mapped)))
                mapped = Undefined;
            (*bytes)[b] = mapped;
        }
        // Runs after the loop so that these entries win over the converter: byte 0xAA of page 1253
        // ends as Undefined whatever was decoded above.
        for (const Difference &d : Differences) {
            if (d.page == number)
                (*bytes)[d.byte] = d.character == 0 ? Undefined : d.character;
        }
        // Stored only once complete; if building throws, the slot stays null and the next call
        // builds it again.
        table = std::move(bytes);
    }
    page.single_ = table;
    return page;
}

std::optional<QString> CodePage::decode(QByteArrayView bytes) const
{
    QString text;
    if (single_) {
        text.resize(bytes.size());
        QChar *out = text.data();
        for (const char byte : bytes) {
            const char16_t c = (*single_)[static_cast<std::uint8_t>(byte)];
            // One undefined byte refuses the whole text; no partial result is returned.
            if (c == Undefined)
                return std::nullopt;
            *out++ = QChar(c);
        }
        return text;
    }
    const std::optional<QString> decoded = decodeCodePage(doubleByte_, bytes);
    if (!decoded)
        return std::nullopt;
    text = *decoded;
    if (swapsControls_) {
        // The converter gives 0x1A as U+001C, 0x1C as U+007F and 0x7F as U+001A; no
        // double-byte character decodes to a control, so each is the byte's own.
        for (QChar &c : text) {
            // Each character is switched on once. Successive replacements would chain: U+001C
            // turned into U+001A would then be turned on into U+007F.
            switch (c.unicode()) {
            case 0x1C: c = QChar(0x1A); break;
            case 0x7F: c = QChar(0x1C); break;
            case 0x1A: c = QChar(0x7F); break;
            default: break;
            }
        }
    }
    return text;
}
