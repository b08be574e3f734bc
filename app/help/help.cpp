/*
 * Turns JSON help assets into books of topics and answers word searches on them. load() parses an
 * asset, builds its topics through fromJson() and caches the finished book. search() passes the
 * query and the topic texts through the same fold(), so both sides compare in one spelling, and
 * lets snippet() cut a passage from the body. Hits and topic() results point into the book's own
 * list, so the book has to outlive them.
 */
#include "app/help/help.h"

#include <QString>
#include <algorithm>

#include "app/base/json_text.h"

namespace app {

namespace {

std::string required(const JsonObject& object, std::string_view key) {
  const Json* v = object.find(key);
  if (!v || !v->isString()) throw AssetError("help topic without " + std::string(key));
  return v->asString();
}

// Resumes after the inserted text, so a replacement is not scanned again; `from` must not be
// empty.
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// The body without "**" and without "- " at the start of a line.
std::string cleanBody(const std::string& body) {
  std::string out = body;
  // Emphasis goes first, so a line "**- a**" becomes "- a" and then loses its dash as well.
  replaceAll(out, "**", "");
  std::string lines;
  std::size_t start = 0;
  while (start <= out.size()) {
    std::size_t end = out.find('\n', start);
    std::string line = out.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (line.rfind("- ", 0) == 0) line.erase(0, 2);
    lines += line;
    if (end == std::string::npos) break;
    lines += '\n';
    start = end + 1;
  }
  return lines;
}

// Folds before splitting, so "Café AU" gives "cafe" and "au". A repeated word stays twice and
// counts twice in the score.
std::vector<std::string> terms(std::string_view query) {
  std::vector<std::string> out;
  std::string folded = HelpBook::fold(query);
  std::size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (i < folded.size()) {
    while (i < folded.size() && blank(folded[i])) ++i;
    std::size_t start = i;
    while (i < folded.size() && !blank(folded[i])) ++i;
    if (i > start) out.push_back(folded.substr(start, i - start));
  }
  return out;
}

// The passage around the first term found. Positions are counted in characters
// (UTF-16 units, as the folded text has them) so that they carry over from the
// folded text to the text itself.
std::string snippet(const std::string& text, const std::vector<std::string>& words) {
  QString folded = QString::fromStdString(HelpBook::fold(text));
  QString plain = QString::fromStdString(text);
  qsizetype p = -1;
  // Terms are tried in query order, so the first that occurs wins even if another stands earlier
  // in the text.
  for (const std::string& w : words) {
    p = folded.indexOf(QString::fromStdString(w));
    if (p >= 0) break;
  }
  // A topic can match by title or keywords alone; its passage is then empty.
  if (p < 0 || plain.isEmpty()) return "";
  // Folding can lengthen a text (ß becomes ss), so the index may lie past the end of the unfolded
  // one, where plain[p] must not read.
  p = std::clamp<qsizetype>(p, 0, plain.size() - 1);
  qsizetype start = 0;
  for (qsizetype i = p; i >= 0; --i)
    if (plain[i] == u'.' || plain[i] == u'\n') {
      start = i + 1;
      break;
    }
  qsizetype end = plain.size();
  for (qsizetype i = p; i < plain.size(); ++i)
    if (plain[i] == u'.' || plain[i] == u'\n') {
      end = i + 1;
      break;
    }
  QString passage = plain.mid(start, end - start).trimmed();
  // 140 units stay whole; 141 or more become 137 and the ellipsis.
  if (passage.size() >= 141) passage = passage.left(137) + QStringLiteral("…");
  return passage.toStdString();
}

}  // namespace

HelpTopic HelpTopic::fromJson(const JsonObject& object) {
  HelpTopic t;
  t.id = required(object, "id");
  t.title = required(object, "title");
  // Keywords that are no string count as absent instead of failing the topic.
  const Json* keywords = object.find("keywords");
  t.keywords = keywords && keywords->isString() ? keywords->asString() : "";
  t.body = required(object, "body");
  return t;
}

const HelpTopic* HelpBook::topic(std::string_view id) const {
  for (const HelpTopic& t : topics_)
    if (t.id == id) return &t;
  return nullptr;
}

// Lower-casing comes first because the table lists small letters. Ordinary words change too
// ("blue" becomes "blu"), so the result is fit for comparing with other folded text, not for
// display.
std::string HelpBook::fold(std::string_view text) {
  QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower();
  // Applied in order: œ has to become oe before oe becomes o, or "œuvre" would end as "oeuvre" and
  // not as "ouvre".
  static const std::pair<const char16_t*, const char16_t*> replacements[] = {
      {u"ä", u"a"},  {u"ö", u"o"},      {u"ü", u"u"},  {u"ß", u"ss"}, {u"á", u"a"},  {u"à", u"a"}, {u"â", u"a"},
      {u"é", u"e"},  {u"è", u"e"},      {u"ê", u"e"},  {u"ë", u"e"},  {u"í", u"i"},  {u"î", u"i"}, {u"ï", u"i"},
      {u"ó", u"o"},  {u"ô", u"o"},      {u"ú", u"u"},  {u"ù", u"u"},  {u"û", u"u"},  {u"ñ", u"n"}, {u"ç", u"c"},
      {u"œ", u"oe"}, {u"\u2019", u"'"}, {u"ae", u"a"}, {u"oe", u"o"}, {u"ue", u"u"},
  };
  for (const auto& [from, to] : replacements) s.replace(QString::fromUtf16(from), QString::fromUtf16(to));
  return s.toStdString();
}

std::vector<HelpHit> HelpBook::search(std::string_view query) const {
  std::vector<std::string> words = terms(query);
  std::vector<HelpHit> hits;
  if (words.empty()) {
    for (const HelpTopic& t : topics_) hits.push_back({"", &t});
    return hits;
  }
  std::vector<std::pair<int, HelpHit>> scored;
  for (const HelpTopic& t : topics_) {
    // The markers go before folding, and snippet() gets the same stripped body, so they neither
    // match nor show up.
    std::string title = fold(t.title), keywords = fold(t.keywords), body = cleanBody(t.body);
    std::string foldedBody = fold(body);
    int score = 0;
    for (const std::string& w : words) {
      int s = (title.find(w) != std::string::npos ? 5 : 0) + (keywords.find(w) != std::string::npos ? 3 : 0) +
              (foldedBody.find(w) != std::string::npos ? 1 : 0);
      // One term found nowhere rules the topic out, whatever the others scored.
      if (s == 0) {
        score = 0;
        break;
      }
      score += s;
    }
    if (score > 0) scored.push_back({score, HelpHit{snippet(body, words), &t}});
  }
  // Stable, so topics of equal score keep the order of the book.
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto& [score, hit] : scored) hits.push_back(std::move(hit));
  return hits;
}

std::shared_ptr<const HelpBook> HelpLibrary::load(const std::string& language) {
  if (auto it = cache_.find(language); it != cache_.end()) return it->second;
  std::optional<std::string> text = assets_("assets/help/" + language + ".json");
  if (!text) text = assets_("assets/help/en.json");
  if (!text) throw AssetError("help asset assets/help/en.json is missing");
  Json value;
  try {
    value = readJson(*text);
  } catch (const JsonFormatError& e) {
    throw AssetError(std::string("help asset: ") + e.what());
  }
  if (!value.isArray()) throw AssetError("help asset is no JSON list");
  std::vector<HelpTopic> topics;
  for (const Json& item : value.asArray()) {
    if (!item.isObject()) throw AssetError("help topic is no JSON object");
    topics.push_back(HelpTopic::fromJson(item.asObject()));
  }
  auto book = std::make_shared<const HelpBook>(std::move(topics));
  // Kept under the language asked for, even when English stood in. The throws above come before
  // this line, so a failed load leaves no entry and the next call tries again.
  cache_[language] = book;
  return book;
}

}  // namespace app
