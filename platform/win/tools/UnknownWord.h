#pragma once
// The word of a command line that a program with subcommands does not know. With a subcommand
// required, CLI11 answers "prog bogus" and "prog --bogus" only with "A subcommand is required";
// the programs name the word instead.
#include <CLI/CLI.hpp>

#include <string>

namespace win {

// The first word before the subcommand that is neither an option of the program (with its value)
// nor the name of one of its subcommands; "" when there is none.
inline std::string UnknownWordBeforeSubcommand(CLI::App& app, int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--")
            return {};
        if (word.empty() || word[0] != '-') {
            for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; }))
                if (sub->check_name(word))
                    return {};
            return word;
        }
        std::string name = word.substr(0, word.find('='));
        bool valueAttached = name.size() < word.size();
        if (!app.get_option_no_throw(name) && word.size() > 2 && word[1] != '-') {
            name = word.substr(0, 2); // "-uAnna": a short option with its value
            valueAttached = true;
        }
        const CLI::Option* option = app.get_option_no_throw(name);
        if (!option)
            return word;
        if (option->get_type_size() > 0 && !valueAttached)
            ++i; // the option's value is the next word
    }
    return {};
}

// "unknown command "bogus"" or "unknown option "--bogus"" for the word.
inline std::string UnknownWordMessage(const std::string& word) {
    return (word[0] == '-' ? "unknown option \"" : "unknown command \"") + word + "\"";
}

} // namespace win
