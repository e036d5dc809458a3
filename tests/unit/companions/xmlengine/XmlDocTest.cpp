// The document reader's limits on markup and memory: every element and attribute counts, a
// start tag is counted before the parser compares its attributes, long markup costs time in
// proportion to its length, and the tree stays within a small multiple of the text.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "xmlengine/xmldoc.h"
#include "xmlengine/xmlsyntax.h"

namespace {

using namespace vxxml;

struct Parsed {
  HRESULT hr;
  unsigned short message;
  std::wstring detail;
  size_t bytesUsed;
  std::unique_ptr<XmlNode> root;
};

Parsed Parse(const std::string& text) {
  Parsed p{};
  p.hr = ParseDocument(text.data(), text.size(), p.root, p.message, p.detail, &p.bytesUsed);
  return p;
}

// `<r>` holding `elements` elements, each of `attributes` attributes of `value`.
std::string Document(size_t elements, size_t attributes, const std::string& value = "v",
                     const std::string& element = "e") {
  std::string text = "<r>";
  for (size_t e = 0; e < elements; ++e) {
    text += "<" + element;
    for (size_t a = 0; a < attributes; ++a) text += " a" + std::to_string(a) + "=\"" + value + "\"";
    text += "/>";
  }
  return text + "</r>";
}

TEST(XmlDocLimits, HostileMarkupIsRefusedBeforeTheParserWorksOnIt) {
  struct Case {
    const char* what;
    std::string text;
    const wchar_t* detail;
  };
  const Case cases[] = {
      // One start tag of 200,000 attributes: the parser alone took half a minute on it.
      {"one element of too many attributes", Document(1, 200000), L"more than 1024 attributes"},
      {"attributes over the document's limit, each element within its own",
       Document(c_maxDocumentAttributes / 1000 + 1, 1000), L"more than 1048576 attributes in the document"},
      {"namespace declarations count as attributes",
       "<r" + [] {
         std::string d;
         for (int i = 0; i <= 1024; ++i) d += " xmlns:p" + std::to_string(i) + "='u" + std::to_string(i) + "'";
         return d;
       }() + "/>",
       L"more than 1024 attributes"},
      {"too many elements", Document(c_maxElements, 0), L"more than 1048576 elements"},
      // Deeper than the parser's own bound, which would answer as for a malformed document.
      {"nested too deep", [] {
         std::string t;
         for (int i = 0; i < 3000; ++i) t += "<a>";
         for (int i = 0; i < 3000; ++i) t += "</a>";
         return t;
       }(), L"elements nested deeper than 256"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto start = std::chrono::steady_clock::now();
    Parsed p = Parse(c.text);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(p.hr, E_INVALIDARG);
    EXPECT_EQ(p.message, c_msgLimit);
    EXPECT_EQ(p.detail, c.detail);
    EXPECT_EQ(p.root, nullptr);
  }
}

// Long markup costs time in proportion to its length: an attribute value, a comment, an
// instruction, a section or the white space of a tag of 12 MiB (a parser fed piece by piece
// looked over all of it at every piece, minutes for a few MiB). The value reads back whole.
TEST(XmlDocLimits, LongMarkupIsReadInTimeLinearInItsLength) {
  const std::string run(12u << 20, '>');
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"attribute value", "<r a='" + run + "'/>"},
      {"comment", "<r><!--" + run + "--></r>"},
      {"processing instruction", "<r><?p " + run + "?></r>"},
      {"section", "<r><![CDATA[" + run + "]]></r>"},
      {"white space in a tag", "<r" + std::string(12u << 20, ' ') + "/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto start = std::chrono::steady_clock::now();
    Parsed p = Parse(c.text);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    ASSERT_EQ(p.hr, S_OK) << std::string(p.detail.begin(), p.detail.end());
  }
  Parsed p = Parse("<r a='" + run + "'/>");
  ASSERT_EQ(p.hr, S_OK);
  ASSERT_EQ(p.root->attributes.size(), 1u);
  EXPECT_EQ(p.root->attributes[0].value.size(), run.size());
}

// Text and attribute values are held to 16 MiB of UTF-8 each: at the limit they are read, one
// byte over they are refused as a limit, also when the text comes in pieces around a child.
TEST(XmlDocLimits, TextsAndValuesUpToSixteenMebibytes) {
  const std::string full(c_maxTextBytes, 't');
  const std::string half(c_maxTextBytes / 2, 't');
  EXPECT_EQ(Parse("<r>" + full + "</r>").hr, S_OK);
  EXPECT_EQ(Parse("<r a='" + full + "'/>").hr, S_OK);
  EXPECT_EQ(Parse("<r>" + half + "<c/>" + half + "</r>").hr, S_OK);
  const struct {
    const char* what;
    std::string text;
    const wchar_t* detail;
  } over[] = {
      {"text", "<r>" + full + "t</r>", L"text longer than 16 MiB"},
      {"text in pieces", "<r>" + half + "<c/>" + half + "t</r>", L"text longer than 16 MiB"},
      {"text of two-byte characters", "<r>" + half + std::string(c_maxTextBytes / 2 - 1, 't') + "\xc3\xa9</r>",
       L"text longer than 16 MiB"},
      {"attribute value", "<r a='" + full + "t'/>", L"attribute value longer than 16 MiB"},
  };
  for (const auto& c : over) {
    SCOPED_TRACE(c.what);
    Parsed p = Parse(c.text);
    EXPECT_EQ(p.hr, E_INVALIDARG);
    EXPECT_EQ(p.message, c_msgLimit);
    EXPECT_EQ(p.detail, c.detail);
  }
}

// Markup characters inside comments, sections, instructions and quoted values are no markup.
TEST(XmlDocLimits, CountsOnlyRealStartTagsAndAttributes) {
  std::string many(1100, '=');
  std::string text = "<?xml version='1.0'?><!--<a " + many + ">--><r q='" + many + "&gt;' s=\">x\"><![CDATA[<x " +
                     many + ">]]><?pi <y " + many + "?><c/></r>";
  Parsed p = Parse(text);
  ASSERT_EQ(p.hr, S_OK) << std::string(p.detail.begin(), p.detail.end());
  ASSERT_EQ(p.root->attributes.size(), 2u);
  EXPECT_EQ(p.root->attributes[1].value, L">x");
  ASSERT_EQ(p.root->children.size(), 1u);
  EXPECT_EQ(p.root->children[0]->localName, L"c");
  // At the limits exactly: still read.
  EXPECT_EQ(Parse(Document(1, c_maxAttributes)).hr, S_OK);
}

// A few megabytes of attributes (of short values, the costliest per byte of text) are read in
// bounded time within a small multiple of the text, as are small elements and long texts. The
// multiples are what the tree needs today (names held once, attributes reserved exactly); the
// smallest elements cost most per byte, and their count is bounded too.
TEST(XmlDocLimits, MemoryIsASmallMultipleOfTheText) {
  struct Case {
    const char* what;
    std::string text;
    size_t multiple;
  };
  const Case cases[] = {
      {"attributes of one character", Document(500, 1000), 8},
      {"attributes of longer values", Document(300, 300, std::string(24, 'v')), 8},
      {"empty elements", Document(500000, 0, "", "a"), 48},
      {"elements of text in a namespace", "<r xmlns='http://www.vexa-geometry.org/schemas/vexa/9.3'>" + [] {
         std::string t;
         for (int i = 0; i < 100000; ++i) t += "<X>" + std::to_string(i * 0.25) + "</X>";
         return t;
       }() + "</r>", 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto start = std::chrono::steady_clock::now();
    Parsed p = Parse(c.text);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    ASSERT_EQ(p.hr, S_OK) << std::string(p.detail.begin(), p.detail.end());
    EXPECT_GT(p.bytesUsed, c.text.size());
    EXPECT_LE(p.bytesUsed, c.text.size() * c.multiple) << p.bytesUsed * 1.0 / c.text.size();
  }
}

// The count holds every element read, within the budget's slack for a small document.
TEST(XmlDocLimits, MemoryCountHoldsEveryElement) {
  Parsed p = Parse(Document(200, 0, "", "a"));
  ASSERT_EQ(p.hr, S_OK);
  EXPECT_GE(p.bytesUsed, 200 * sizeof(XmlNode));
  EXPECT_LE(p.bytesUsed, c_memorySlack);
}

}  // namespace
