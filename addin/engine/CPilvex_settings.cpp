// CPilvex: LoadSettings and SaveSettings, walking the table of saved options that CPilvexOptions.h
// declares, value by value, with errors ignored per value.
#include "addin/engine/CPilvex.h"

#include "addin/engine/TamsikCommon.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "shared/RegistryTools.h"

#include <algorithm>
#include <array>
#include <functional>
#include <new>
#include <type_traits>
#include <variant>

namespace {

enum class OptionKey { Options, Copier };
enum class LoadRule { Field, Set, EmptyIsBlank };

// Where an option of type T is kept, and its set.
template <typename T> struct OptionAccess {
    T CPilvex::SavedOptions::*field;
    void (CPilvex::*set)(T);
};

struct SavedOption {
    OptionKey key;
    const char* valueName;
    int step; // place in the reading sequence, from 1
    LoadRule load;
    std::variant<OptionAccess<bool>, OptionAccess<short>, OptionAccess<long>, OptionAccess<std::string>>
        access;
};

// The rows of CPilvexOptions.h, in the order SaveSettings writes them.
#define PILVEX_OPTION_ROW(Type, Name, Key, ValueName, Initial, Step, Load)                                   \
    SavedOption{OptionKey::Key, ValueName, Step, LoadRule::Load,                                             \
                OptionAccess<Type>{&CPilvex::SavedOptions::Name, &CPilvex::Set##Name}},
constexpr SavedOption kSavedOptions[] = {PILVEX_SAVED_OPTIONS(PILVEX_OPTION_ROW)};
#undef PILVEX_OPTION_ROW

// The rows in the order LoadSettings reads them: each step from 1 to the number of rows names
// exactly one row (a step out of range does not compile).
constexpr auto kReadingSequence = [] {
    std::array<const SavedOption*, std::size(kSavedOptions)> sequence{};
    for (const auto& option : kSavedOptions)
        sequence.at(static_cast<std::size_t>(option.step - 1)) = &option;
    return sequence;
}();
static_assert(std::ranges::none_of(kReadingSequence,
                                   [](const SavedOption* option) { return option == nullptr; }),
              "two saved options share a reading step");
static_assert(std::ranges::all_of(kSavedOptions,
                                  [](const SavedOption& option) {
                                      return option.load != LoadRule::EmptyIsBlank ||
                                             std::holds_alternative<OptionAccess<std::string>>(option.access);
                                  }),
              "only a text becomes a blank when empty");

std::string KeyPath(OptionKey key) {
    const std::string options = std::string(CPilvex::SettingsKey) + "\\Options";
    return key == OptionKey::Copier ? options + "\\Property Copier" : options;
}

// A number is the text's leading number rounded to the type; error 6 outside its range.
template <typename T> T ReadValue(const std::string& key, const char* name) {
    if constexpr (std::is_same_v<T, bool>) {
        return TamsikCommon::StringToBoolean(RegistryTools::fnsGetRegistryValue(key, name, "BOOL"));
    } else {
        std::string text = RegistryTools::fnsGetRegistryValue(key, name);
        if constexpr (std::is_same_v<T, short>)
            return vb::CInt(vb::Val(text));
        else if constexpr (std::is_same_v<T, long>)
            return vb::CLng(vb::Val(text));
        else
            return text;
    }
}

std::string StoredText(bool value) {
    return value ? "True" : "False";
}
std::string StoredText(short value) {
    return std::to_string(value);
}
std::string StoredText(long value) {
    return std::to_string(value);
}
const std::string& StoredText(const std::string& value) {
    return value;
}

template <typename T>
void LoadOption(CPilvex& engine, CPilvex::SavedOptions& fields, const SavedOption& option,
                const OptionAccess<T>& access) {
    // A value that cannot be read or converted leaves the option as it was.
    vb::ResumeNext([&] {
        T value = ReadValue<T>(KeyPath(option.key), option.valueName);
        if (option.load == LoadRule::Set)
            (engine.*access.set)(std::move(value));
        else
            fields.*access.field = std::move(value);
    });
    if constexpr (std::is_same_v<T, std::string>)
        if (option.load == LoadRule::EmptyIsBlank && (fields.*access.field).empty())
            fields.*access.field = " ";
}

} // namespace

void CPilvex::LoadSettings() {
    for (const SavedOption* option : kReadingSequence)
        std::visit([&](const auto& access) { LoadOption(*this, mOptions, *option, access); }, option->access);
    LoadPrefixes();
}

// The fields as they stand: an empty TemplatePath is written empty, a LineIncrement of 0 as "0".
std::vector<RegistryTools::Unstored> CPilvex::SaveSettings() {
    std::vector<RegistryTools::Unstored> unstored;
    for (const SavedOption& option : kSavedOptions)
        std::visit(
            [&](const auto& access) {
                vb::ResumeNext([&] {
                    auto why = RegistryTools::subSetRegistryValue(KeyPath(option.key), option.valueName,
                                                                  StoredText(mOptions.*access.field));
                    if (!why.empty())
                        unstored.push_back({option.valueName, std::move(why)});
                });
            },
            option.access);
    return unstored;
}
