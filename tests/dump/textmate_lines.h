// A small TextMate engine for the tests of the grammar and of what agrees
// with it: the scopes one line of a score gets from
// editors/kantel.tmLanguage.json.
#pragma once

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "json_lite.h"

namespace dump_test {

// std::regex has no lookbehind. The grammar uses one only to let a line
// that ends in a backslash continue; for the lines tested here, which do
// not, "$" alone means the same.
inline std::regex compile(const std::string& source) {
  std::string s = std::regex_replace(source, std::regex(R"(\(\?<!\\\\\))"), "");
  return std::regex(s, std::regex::ECMAScript);
}

// A small TextMate engine for one line: at each position the rule that
// matches earliest wins, the first in order on a tie, the end of the
// enclosing region before all. Text that no rule names takes the region's
// name. Tokens are "text=scope" without the ".kantel" suffix.
class Tokenizer {
 public:
  explicit Tokenizer(const Json& g) : g_(g) {}

  std::vector<std::string> line(const std::string& text) {
    out_.clear();
    size_t pos = 0;
    scan(text, pos, g_.get("patterns")->items, nullptr, "");
    return out_;
  }

 private:
  struct Hit {
    const Json* rule;
    std::smatch m;
  };

  void rules_of(const std::vector<Json>& patterns, std::vector<const Json*>& out) {
    for (const Json& p : patterns) {
      if (const Json* inc = p.get("include"))
        rules_of_one(*g_.get("repository")->get(inc->text.substr(1)), out);
      else
        rules_of_one(p, out);
    }
  }
  void rules_of_one(const Json& r, std::vector<const Json*>& out) {
    if (r.get("match") || r.get("begin"))
      out.push_back(&r);
    else if (const Json* ps = r.get("patterns"))
      rules_of(ps->items, out);
  }

  bool search(const std::string& text, size_t pos, const std::string& re, std::smatch& m) {
    auto flags = pos ? std::regex_constants::match_prev_avail : std::regex_constants::match_default;
    return std::regex_search(text.begin() + static_cast<long>(pos), text.end(), m, compile(re),
                             flags);
  }

  void emit(const std::string& text, const std::string& scope) {
    if (text.find_first_not_of(" \t") == std::string::npos) return;
    std::string s = scope.size() > 7 ? scope.substr(0, scope.size() - 7) : scope;
    out_.push_back(text + "=" + s);
  }

  std::string name_of(const Json* node, const char* key) {
    const Json* n = node ? node->get(key) : nullptr;
    return n ? n->text : "";
  }

  // The groups of a match with their scopes; the whole match with `whole`
  // when no group is named.
  void emit_match(const std::smatch& m, const Json* captures, const std::string& whole) {
    bool any = false;
    if (captures)
      for (size_t i = 0; i < m.size(); ++i)
        if (const Json* c = captures->get(std::to_string(i)); c && m[i].matched && m[i].length()) {
          emit(m[i].str(), name_of(c, "name"));
          any = true;
        }
    if (!any) emit(m[0].str(), whole);
  }

  // Tokenizes from `pos` until `end` matches (or the line ends).
  void scan(const std::string& text, size_t& pos, const std::vector<Json>& patterns,
            const Json* region, const std::string& region_name) {
    std::vector<const Json*> rules;
    rules_of(patterns, rules);
    while (pos <= text.size()) {
      std::optional<Hit> best;
      size_t best_at = text.size() + 1;
      std::smatch m;
      if (region && search(text, pos, region->get("end")->text, m)) {
        best = Hit{nullptr, m};
        best_at = pos + static_cast<size_t>(m.position(0));
      }
      for (const Json* r : rules) {
        const std::string& re = (r->get("match") ? r->get("match") : r->get("begin"))->text;
        if (search(text, pos, re, m) && pos + static_cast<size_t>(m.position(0)) < best_at) {
          best = Hit{r, m};
          best_at = pos + static_cast<size_t>(m.position(0));
        }
      }
      if (!best) {
        emit(text.substr(pos), region_name);
        pos = text.size() + 1;
        return;
      }
      emit(text.substr(pos, best_at - pos), region_name);
      pos = best_at + static_cast<size_t>(best->m.length(0));
      if (!best->rule) {
        emit_match(best->m, region->get("endCaptures"), region_name);
        return;
      }
      const Json& r = *best->rule;
      std::string name = name_of(&r, "name");
      if (r.get("match")) {
        emit_match(best->m, r.get("captures"), name);
        continue;
      }
      emit_match(best->m, r.get("beginCaptures"), name);
      const Json* inner = r.get("patterns");
      static const std::vector<Json> none;
      scan(text, pos, inner ? inner->items : none, &r, name);
      if (best->m.length(0) == 0 && pos <= text.size() && pos == best_at) ++pos;
    }
  }

  const Json& g_;
  std::vector<std::string> out_;
};

}  // namespace dump_test
