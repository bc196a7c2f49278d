// main.cpp -- invtro-nfo: the release's info file from a template, with the
// party's facts read from the invitation text the program types and the
// program's title, so that the file and the intro say the same.
//
//   invtro-nfo --facts       the facts, one "name: value" line each
//   invtro-nfo TEMPLATE      TEMPLATE with each {name} replaced by its fact
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/messages.h"
#include "data/texts.h"
#include "scenes/timeline.h"

namespace {

constexpr size_t kMaxColumns = 80;

struct Fact {
    std::string name, value;
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

bool startsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

// The show's length to its end, as m:ss.
std::string showLength() {
    const unsigned seconds = (timeline::MsAt(timeline::kShowEnd) + 500) / 1000;
    char text[16];
    std::snprintf(text, sizeof text, "%u:%02u", seconds / 60, seconds % 60);
    return text;
}

// The invitation opens with the party's name, its motto, a blank line, the
// dates, the place ("at ...") and the town ("in ..."), and ends with the
// web site. Each fact is checked for its shape, so that a reworded
// invitation stops this tool instead of giving a wrong line.
bool readFacts(std::vector<Fact>* facts, std::string* problem) {
    const std::vector<std::string> text = lines(invitationText);
    if (text.size() < 6) {
        *problem = "the invitation text is shorter than its heading";
        return false;
    }
    const std::string title = msg::kProgramTitle;
    const size_t open = title.find(" ("), close = title.rfind(')');
    if (open == std::string::npos || close != title.size() - 1) {
        *problem = "the program's title has no \"(group)\"";
        return false;
    }
    *facts = {
        {"title", title.substr(0, open)},
        {"group", title.substr(open + 2, close - open - 2)},
        {"party", text[0]},
        {"motto", text[1]},
        {"dates", text[3]},
        {"place", text[4]},
        {"address", text[5]},
        {"site", text.back()},
        {"length", showLength()},
    };
    struct Shape {
        const char* name;
        bool ok;
    };
    const Shape shapes[] = {
        {"party", startsWith(text[0], "the ") && text[0].find(partyNameLine) != std::string::npos},
        {"motto", text[1] == mottoLine},
        {"dates", text[2].empty() && text[3].find_first_of("0123456789") != std::string::npos},
        {"place", startsWith(text[4], "at ")},
        {"address", startsWith(text[5], "in ")},
        {"site", text.back().find('.') != std::string::npos && text.back().find(' ') == std::string::npos},
    };
    for (const Shape& s : shapes) {
        if (!s.ok) {
            *problem = std::string("the invitation's ") + s.name + " line is not where or what it was";
            return false;
        }
    }
    return true;
}

// Replaces every {name}; an unknown name or a line wider than the info
// file's 80 columns is an error.
bool fill(const std::string& text, const std::vector<Fact>& facts, std::string* out, std::string* problem) {
    out->clear();
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '{') {
            *out += text[i++];
            continue;
        }
        const size_t end = text.find('}', i);
        const std::string name = text.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        const Fact* found = nullptr;
        for (const Fact& f : facts) found = f.name == name ? &f : found;
        if (!found) {
            *problem = "unknown {" + name + "} in the template";
            return false;
        }
        *out += found->value;
        i = end + 1;
    }
    int number = 0;
    for (const std::string& line : lines(*out)) {
        number++;
        if (line.size() > kMaxColumns) {
            *problem = "line " + std::to_string(number) + " is " + std::to_string(line.size()) + " columns wide";
            return false;
        }
        for (char c : line) {
            if (static_cast<unsigned char>(c) >= 0x80 || c == '\t') {
                *problem = "line " + std::to_string(number) + " has a tab or a byte outside ASCII";
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || !std::strcmp(argv[1], "--help")) {
        std::fprintf(stderr, "usage: invtro-nfo --facts | TEMPLATE\n"
                             "Prints the party's facts as the intro's invitation text gives them, or the\n"
                             "info file TEMPLATE with each {name} replaced by its fact (lines of at most\n"
                             "80 columns, ASCII).\n");
        return argc == 2 ? 0 : 2;
    }
    std::vector<Fact> facts;
    std::string problem;
    if (!readFacts(&facts, &problem)) {
        std::fprintf(stderr, "invtro-nfo: %s\n", problem.c_str());
        return 1;
    }
    if (!std::strcmp(argv[1], "--facts")) {
        for (const Fact& f : facts) std::printf("%s: %s\n", f.name.c_str(), f.value.c_str());
        return 0;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "invtro-nfo: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string out;
    if (!fill(text.str(), facts, &out, &problem)) {
        std::fprintf(stderr, "invtro-nfo: %s: %s\n", argv[1], problem.c_str());
        return 1;
    }
    std::fputs(out.c_str(), stdout);
    return 0;
}
