// The table of timing methods against what is made or written from it: each
// row's option reads its own example, and --help, the man page and the
// README's options table list every row in the table's order.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "clock/timing_methods.h"
#include "game/parsed_options.h"

namespace {

std::string option_of(const timing_method& method) { return std::string("--") + method.option; }

// A flag's example is the option alone.
std::string example_of(const timing_method& method) {
    return method.example == nullptr ? option_of(method) : option_of(method) + "=" + method.example;
}

std::string source_file(const char* path) {
    std::ifstream file(std::string(KALVENDROME_SOURCE_DIR) + "/" + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// An entry of a list of options: its tag (the option as written) and the
// text about it, in plain characters.
struct listed_option {
    std::string tag;
    std::string text;
};

// --help's options: "  --NAME..." in the first column, then the text from
// column 24 on, its lines joined by '\n' as the rows hold them.
std::vector<listed_option> help_entries(const std::string& help) {
    std::vector<listed_option> entries;
    for (const std::string& line : lines_of(help)) {
        if (line.rfind("  --", 0) == 0) {
            const size_t end = line.find(' ', 2);
            entries.push_back({line.substr(2, end - 2), line.size() > 24 ? line.substr(24) : ""});
        } else if (!entries.empty() && line.size() > 24) {
            entries.back().text += "\n" + line.substr(24);
        }
    }
    return entries;
}

// A man page's line as it reads: font macros' arguments joined (the
// alternating ones without spaces), quotes and escapes resolved.
std::string roff_text(const std::string& line) {
    std::string text = line;
    if (!text.empty() && text[0] == '.') {
        const size_t space = text.find(' ');
        const std::string macro = text.substr(1, space == std::string::npos ? std::string::npos : space - 1);
        const bool alternating = macro.size() == 2 && macro != "SH" && macro != "SS";
        text = space == std::string::npos ? "" : text.substr(space + 1);
        std::string joined;
        bool quoted = false;
        for (char c : text) {
            if (c == '"')
                quoted = !quoted;
            else if (c != ' ' || quoted || !alternating)
                joined += c;
        }
        text = joined;
    }
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\\-") == 0) {
            plain += '-';
            ++i;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// The man page's OPTIONS section: each .TP's tag line and what follows it.
std::vector<listed_option> man_entries(const std::string& page) {
    std::vector<listed_option> entries;
    bool in_options = false;
    bool tag_next = false;
    for (const std::string& line : lines_of(page)) {
        if (line.rfind(".SH", 0) == 0) in_options = line == ".SH OPTIONS";
        if (!in_options) continue;
        if (line == ".TP") {
            tag_next = true;
        } else if (tag_next) {
            entries.push_back({roff_text(line), ""});
            tag_next = false;
        } else if (!entries.empty() && line != ".PP") {
            entries.back().text += roff_text(line) + " ";
        }
    }
    return entries;
}

// The README's table of options: | `TAG` | what it does | example |.
std::vector<listed_option> readme_entries(const std::string& readme) {
    std::vector<listed_option> entries;
    for (const std::string& line : lines_of(readme)) {
        if (line.rfind("| `--", 0) != 0) continue;
        const size_t end = line.find('`', 3);
        entries.push_back({line.substr(3, end - 3), line.substr(end + 1)});
    }
    return entries;
}

// The entries whose tag is the method's option, alone or with "=VALUE".
std::vector<listed_option> entries_for(const std::vector<listed_option>& entries, const timing_method& method) {
    std::vector<listed_option> found;
    const std::string option = option_of(method);
    for (const listed_option& entry : entries)
        if (entry.tag == option || entry.tag.rfind(option + "=", 0) == 0) found.push_back(entry);
    return found;
}

// Where each row's option stands in the list, for the order.
std::vector<size_t> places_of(const std::vector<listed_option>& entries) {
    std::vector<size_t> places;
    for (const timing_method* method : timing_methods) {
        const std::string option = option_of(*method);
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].tag == option || entries[i].tag.rfind(option + "=", 0) == 0) places.push_back(i);
    }
    return places;
}

bool ascending(const std::vector<size_t>& places) {
    for (size_t i = 1; i < places.size(); ++i)
        if (places[i] <= places[i - 1]) return false;
    return true;
}

TEST(timing_table, every_row_reads_its_own_example_and_asks_for_a_value_by_it) {
    for (const timing_method* method : timing_methods) {
        SCOPED_TRACE(method->option);
        timing_rules rules{};
        char message[160] = "";
        EXPECT_TRUE(method->read(method->example, rules, message, sizeof message)) << message;

        const std::string example = example_of(*method);
        std::vector<const char*> arguments = {example.c_str()};
        if (method->word_game_only != 0) arguments.push_back("s");
        parsed_options result = parse(arguments);
        EXPECT_TRUE(result.accepted) << result.message;
        EXPECT_TRUE(timing_option_given(result.options.timing, method->option));

        const std::string option = option_of(*method);
        if (method->example == nullptr) {
            // A flag refuses any value.
            const std::string with_value = option + "=yes";
            EXPECT_EQ(parse({with_value.c_str()}).message, option + " takes no value");
        } else {
            EXPECT_EQ(parse({option.c_str()}).message, option + " needs a value (" + example + ")");
        }
    }
}

TEST(timing_table, rows_have_options_of_their_own_and_whole_record_columns) {
    std::vector<std::string> options = {"help", "version", "record", "announce"};
    for (const timing_method* method : timing_methods) {
        SCOPED_TRACE(method->option);
        for (const std::string& other : options) EXPECT_NE(other, method->option);
        options.push_back(method->option);
        // Columns without values, or values without names, would shift the
        // record's later columns.
        EXPECT_EQ(method->record_columns == nullptr, method->record_values == nullptr);
        // The record's order of columns names every row that has some, once.
        size_t places = 0;
        for (const auto rows : {record_columns_before_ending, record_columns_after_ending})
            for (const timing_method* row : rows) places += row == method ? 1 : 0;
        EXPECT_EQ(places, method->record_columns == nullptr ? 0u : 1u);
        // A row it cannot be given with that is no row would never refuse.
        if (method->not_with != nullptr) {
            bool found = false;
            for (const timing_method* other : timing_methods)
                found = found || std::strcmp(other->option, method->not_with) == 0;
            EXPECT_TRUE(found) << method->not_with;
        }
    }
}

TEST(timing_table, help_lists_every_row_as_it_holds_its_lines) {
    const std::string help = program_options_help();
    for (const std::string& line : lines_of(help)) EXPECT_LE(line.size(), 79u) << line;
    const std::vector<listed_option> entries = help_entries(help);
    for (const timing_method* method : timing_methods) {
        SCOPED_TRACE(method->option);
        EXPECT_LE(std::strlen(method->synopsis), 20u);
        const std::vector<listed_option> found = entries_for(entries, *method);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].tag, method->synopsis);
        EXPECT_EQ(found[0].text, method->help);
        EXPECT_NE(found[0].text.find(example_of(*method)), std::string::npos);
    }
    EXPECT_TRUE(ascending(places_of(entries)));
    // What follows the rows is there whole.
    EXPECT_NE(help.find("both clocks and the move without ending the turn\n"), std::string::npos);
}

TEST(timing_table, the_man_page_and_the_readme_list_every_row_with_its_example) {
    struct document {
        const char* path;
        std::vector<listed_option> entries;
        bool tagged_as_in_help;  // the man page names values as its own text does
    } const documents[] = {
        {"data/kalvendrome.6", man_entries(source_file("data/kalvendrome.6")), false},
        {"README.md", readme_entries(source_file("README.md")), true},
    };
    for (const document& d : documents) {
        SCOPED_TRACE(d.path);
        ASSERT_FALSE(d.entries.empty());
        for (const timing_method* method : timing_methods) {
            SCOPED_TRACE(method->option);
            const std::vector<listed_option> found = entries_for(d.entries, *method);
            ASSERT_EQ(found.size(), 1u);
            if (d.tagged_as_in_help) {
                EXPECT_EQ(found[0].tag, method->synopsis);
            }
            EXPECT_NE(found[0].text.find(example_of(*method)), std::string::npos) << found[0].text;
        }
        EXPECT_TRUE(ascending(places_of(d.entries)));
    }
}

}  // namespace
