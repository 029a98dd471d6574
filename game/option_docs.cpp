// The options' parts of the documents, made from the option table: a row's
// `about` is Markdown already (`code`, *a value's word*, [a link](#anchor)),
// so the README takes it as it is and the manual page gets it in roff.
#include "game/option_docs.h"

#include <algorithm>
#include <cctype>

#include "game/options.h"

namespace {

// keys.txt's column for the help, as its Keys list has it, and its width.
constexpr std::size_t KEYS_COLUMN = 25;
constexpr std::size_t KEYS_WIDTH = 78;
// The manual page's lines are at most this long, as its lint asks.
constexpr std::size_t MANUAL_WIDTH = 79;

// A name as roff writes it: every '-' a minus sign, "\-", and '\' as "\e".
std::string roff_dashes(const std::string &text)
{
    std::string out;
    for (const char c : text)
        out += c == '-' ? std::string("\\-") : c == '\\' ? std::string("\\e") : std::string(1, c);
    return out;
}

// Whether text at i starts an option's name: "--" and a letter.
bool option_at(const std::string &text, std::size_t i)
{
    return text.compare(i, 2, "--") == 0 && i + 2 < text.size() &&
           std::isalpha(static_cast<unsigned char>(text[i + 2]));
}

// words wrapped to lines of at most width, each but the first indented to column.
std::string wrapped(const std::string &words, std::size_t column, std::size_t width)
{
    std::string lines, line;
    std::size_t start = words.find_first_not_of(" \n");
    while (start != std::string::npos) {
        const std::size_t end = words.find_first_of(" \n", start);
        const std::string word = words.substr(start, end == std::string::npos ? end : end - start);
        start = words.find_first_not_of(" \n", end == std::string::npos ? words.size() : end);
        if (!line.empty() && column + line.size() + 1 + word.size() > width) {
            lines += line + "\n" + std::string(column, ' ');
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return lines + line + "\n";
}

// One sentence a line, as roff wants (a break after each ". ", and after
// an italic or bold span that ends one), each wrapped to the manual's
// width, and no line taken for a request.
std::string roff_lines(const std::string &text)
{
    std::string sentences;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool ends = text[i] == ' ' && i > 0 &&
                          (text[i - 1] == '.' || (i > 3 && text.compare(i - 3, 3, "\\fR") == 0 && text[i - 4] == '.'));
        sentences += ends ? '\n' : text[i];
    }
    std::string lines;
    for (std::size_t start = 0; start < sentences.size();) {
        std::size_t end = sentences.find('\n', start);
        end = end == std::string::npos ? sentences.size() : end;
        const std::string sentence = wrapped(sentences.substr(start, end - start), 0, MANUAL_WIDTH);
        for (std::size_t at = 0; at < sentence.size(); at = sentence.find('\n', at) + 1)
            lines += (sentence[at] == '.' || sentence[at] == '\'' ? "\\&" : "") +
                     sentence.substr(at, sentence.find('\n', at) + 1 - at);
        start = end + 1;
    }
    return lines;
}

// A row's text in roff: `code` bold with its dashes as minus signs, *word*
// italic, a link its text in capitals in bold (the page's section), and a
// "--name" written with minus signs.
std::string roff_text(const std::string &about)
{
    std::string out;
    bool italic = false;
    for (std::size_t i = 0; i < about.size(); ++i) {
        const char c = about[i];
        if (c == '`') {
            const std::size_t end = std::min(about.find('`', i + 1), about.size());
            out += "\\fB" + roff_dashes(about.substr(i + 1, end - i - 1)) + "\\fR";
            i = end;
        } else if (c == '*') {
            out += italic ? "\\fR" : "\\fI";
            italic = !italic;
        } else if (c == '[' && about.find("](", i) != std::string::npos) {
            const std::size_t close = about.find("](", i);
            std::string name = about.substr(i + 1, close - i - 1);
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char l) { return static_cast<char>(std::toupper(l)); });
            out += "\\fB" + name + "\\fR";
            i = std::min(about.find(')', close), about.size());
        } else if (option_at(about, i)) {
            std::size_t end = i + 2;
            while (end < about.size() && (std::isalnum(static_cast<unsigned char>(about[end])) || about[end] == '-'))
                ++end;
            out += roff_dashes(about.substr(i, end - i));
            i = end - 1;
        } else {
            out += c == '\\' ? std::string("\\e") : std::string(1, c);
        }
    }
    return roff_lines(out);
}

// A row's text in a cell of a Markdown table.
std::string markdown_cell(const std::string &about)
{
    std::string out;
    for (const char c : about)
        out += c == '|' ? std::string("\\|") : std::string(1, c);
    return out;
}

// "--name VALUE" as --help writes it.
std::string form(const OptionRow &row, const char *value)
{
    return std::string("--") + row.name + (value ? std::string(" ") + value : "");
}

// One form's line(s) of keys.txt.
std::string keys_line(const std::string &left, const char *help)
{
    std::string line = left;
    line.resize(std::max(KEYS_COLUMN, left.size() + 1), ' ');
    return line + wrapped(help, KEYS_COLUMN, KEYS_WIDTH);
}

// Where the marking line is in text, at a line's start; npos when not.
std::size_t line_at(const std::string &text, const std::string &line, std::size_t from)
{
    for (std::size_t at = text.find(line + "\n", from); at != std::string::npos; at = text.find(line + "\n", at + 1))
        if (at == 0 || text[at - 1] == '\n')
            return at;
    return std::string::npos;
}

}  // namespace

std::string readme_options()
{
    std::string text = "\n| Option | What it does |\n|---|---|\n";
    for (std::int32_t i = 0; i < option_row_count(); ++i) {
        const OptionRow &row = option_row(i);
        text += "| `" + form(row, row.value_name) + "` | " + markdown_cell(row.about) + " |\n";
        if (row.also_value)
            text += "| `" + form(row, row.also_value) + "` | " + markdown_cell(row.also_about) + " |\n";
    }
    return text + "\n";
}

std::string manual_options()
{
    std::string text;
    for (std::int32_t i = 0; i < option_row_count(); ++i) {
        const OptionRow &row = option_row(i);
        const std::string name = roff_dashes(std::string("--") + row.name);
        text += row.value_name ? ".TP\n.BI " + name + " \" " + row.value_name + "\"\n" : ".TP\n.B " + name + "\n";
        text += roff_text(row.about);
        if (row.also_value)
            text += ".TP\n.B " + name + " " + row.also_value + "\n" + roff_text(row.also_about);
    }
    return text;
}

std::string manual_settings()
{
    std::string text;
    for (std::int32_t i = 0; i < option_row_count(); ++i) {
        const OptionRow &row = option_row(i);
        if (!row.setting)
            continue;
        std::string value = row.kind == KIND_SWITCH ? "yes | no" : std::string("\\fI") + row.value_name + "\\fR";
        if (row.also_value)
            value += std::string(" | ") + row.also_value;
        text += ".TP\n.BR " + roff_dashes(row.setting) + " \" = \" " + value + "\nAs\n.BR " +
                roff_dashes(std::string("--") + row.name) + " .\n";
    }
    return text;
}

std::string keys_options()
{
    std::string text;
    for (std::int32_t i = 0; i < option_row_count(); ++i) {
        const OptionRow &row = option_row(i);
        text += keys_line(form(row, row.value_name), row.help);
        if (row.also_value)
            text += keys_line(form(row, row.also_value), row.also_help);
    }
    return text;
}

const DocumentPart SOURCE_PARTS[2] = {
    {"README.md", "<!-- The options' table is made from game/options.cpp: bash tools/docs.sh -->",
     "<!-- The end of the options' table -->", readme_options},
    {"data/keys.txt", "target of a shortcut (dotwick.exe --help shows them in a box):", "", keys_options},
};

const DocumentPart MANUAL_PARTS[2] = {
    {"data/dotwick.6.in", ".\\\" The options' entries, made from game/options.cpp at build time:",
     ".\\\" The end of the options' entries.", manual_options},
    {"data/dotwick.6.in", ".\\\" The settings' entries, made from game/options.cpp at build time:",
     ".\\\" The end of the settings' entries.", manual_settings},
};

bool fill_part(const std::string &text, const DocumentPart &part, std::string *out)
{
    const std::size_t begin = line_at(text, part.begin, 0);
    if (begin == std::string::npos)
        return false;
    const std::size_t inside = begin + std::string(part.begin).size() + 1;
    const std::size_t end = line_at(text, part.end, inside);
    if (end == std::string::npos)
        return false;
    *out = text.substr(0, inside) + part.made() + text.substr(end);
    return true;
}
