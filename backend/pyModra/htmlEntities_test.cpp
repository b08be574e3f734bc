/*
 * Runs a table of texts through decodeHtml and compares the resulting UTF-8 bytes, covering named,
 * decimal and hexadecimal references as well as text that has to stay as it is.
 */
#include "pyModra/htmlEntities.h"

#include <gtest/gtest.h>

namespace pyModra {
namespace {

TEST(HtmlEntities, ReferencesAreReplacedAsHtml5Does) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"no ampersand", "no ampersand"},
      {"a &amp; b &lt;c&gt; &quot;d&quot; &apos;", "a & b <c> \"d\" '"},
      {"&amp;lt;", "&lt;"},        // decoded once only
      {"&amp", "&"},               // legacy name without ";"
      {"&notit;", "\xC2\xACit;"},  // longest legacy prefix
      {"&NotEqualTilde;", "\xE2\x89\x82\xCC\xB8"},
      {"&unknown; & alone &#;", "&unknown; & alone &#;"},
      {"&#65;&#x42;&#X43&#100", "ABCd"},
      {"&#0; &#xD800; &#1114112;", "\xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD"},
      {"&#128;&#x9F;", "\xE2\x82\xAC\xC5\xB8"},  // windows-1252 table
      {"&#99999999999999999999;", "\xEF\xBF\xBD"},
  };
  // The input is added to the message because the cases share one source line.
  for (const auto& c : cases) EXPECT_EQ(decodeHtml(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace pyModra
