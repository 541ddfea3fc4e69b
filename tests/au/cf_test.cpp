/*
 * Tests a CoreFoundation-style C API: creating strings from UTF-8 and copying them out,
 * comparison, numbers, data, dictionaries and arrays with their retain callbacks, XML property
 * lists, and bundles on disk. Each test builds objects through the create functions, checks the
 * results and retain counts, and releases what it made, so the counts it asserts depend on the
 * order of those releases. The property-list tests round-trip a sample dictionary and feed damaged
 * text to check the error message. The bundle tests lay out a bundle folder in a temporary folder
 * before each test, then look up its resources and executable.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/corefoundation/CoreFoundation.h"
#include "tests/support/temp_folder.h"

namespace {

// Yields the text only when the string gives a direct UTF-8 pointer; when that pointer comes back
// null it yields "(null)", so a failing check still prints something readable.
std::string textOf(CFStringRef s) {
  const char* p = CFStringGetCStringPtr(s, kCFStringEncodingUTF8);
  return p ? p : "(null)";
}

// Takes the size from text.size(), so embedded NULs and non-UTF-8 bytes are all kept; the caller
// releases the new object.
CFDataRef dataOf(const std::string& text) {
  return CFDataCreate(nullptr, reinterpret_cast<const uint8_t*>(text.data()),
                      static_cast<CFIndex>(text.size()));
}

// Each case gives raw bytes, whether creation must succeed, and the expected length in UTF-16
// units, so a character outside the basic plane counts as two.
TEST(CFString, AcceptsOnlyValidUTF8) {
  const struct {
    const char* why;
    std::string bytes;
    bool valid;
    // Expected CFStringGetLength result, checked only when creation succeeded.
    CFIndex units;
  } kCases[] = {
      {"plain text", "VivivI Editor", true, 13},
      {"empty", "", true, 0},
      {"two-byte letter", "\xC3\xA9", true, 1},
      {"four-byte sign takes two units", "\xF0\x9F\x8E\xB9", true, 2},
      {"over-long slash", "\xC0\xAF", false, 0},
      {"surrogate half", "\xED\xA0\x80", false, 0},
      {"cut sequence", "ab\xE2\x82", false, 0},
      {"stray continuation byte", "\x80", false, 0},
      {"NUL inside", std::string("a\0b", 3), false, 0},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false, 0},
  };
  for (const auto& c : kCases) {
    // The final false is the external-representation flag; creation is expected to return null for
    // every byte sequence marked invalid.
    CFStringRef s =
        CFStringCreateWithBytes(nullptr, reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                static_cast<CFIndex>(c.bytes.size()), kCFStringEncodingUTF8, false);
    EXPECT_EQ(s != nullptr, c.valid) << c.why;
    if (s) {
      EXPECT_EQ(CFStringGetLength(s), c.units) << c.why;
    }
    CFRelease(s);
  }
}

// Four letters need five bytes with the NUL: a 4-byte buffer must fail and leave an empty string
// rather than a partial copy, and 5 bytes is exactly enough.
TEST(CFString, CopiesOutOnlyWhenTheBufferHoldsTextAndNul) {
  CFStringRef s = CFStringCreateWithCString(nullptr, "abcd", kCFStringEncodingUTF8);
  // Pre-filled with non-NUL letters so the check after the failed copy proves the buffer was
  // emptied.
  char buffer[8] = "zzzzzzz";
  EXPECT_FALSE(CFStringGetCString(s, buffer, 4, kCFStringEncodingUTF8));
  EXPECT_STREQ(buffer, "");
  EXPECT_TRUE(CFStringGetCString(s, buffer, 5, kCFStringEncodingUTF8));
  EXPECT_STREQ(buffer, "abcd");
  // The maximum size for four units must cover at least the four bytes just copied.
  EXPECT_GE(CFStringGetMaximumSizeForEncoding(CFStringGetLength(s), kCFStringEncodingUTF8), 4);
  CFRelease(s);
}

// Without options, comparison is by code point, so upper case sorts before lower case; case
// folding makes them equal.
TEST(CFString, ComparesByCodePointWithOptionalCaseFolding) {
  EXPECT_EQ(CFStringCompare(CFSTR("abc"), CFSTR("abd"), 0), kCFCompareLessThan);
  EXPECT_EQ(CFStringCompare(CFSTR("abc"), CFSTR("ab"), 0), kCFCompareGreaterThan);
  EXPECT_EQ(CFStringCompare(CFSTR("ABC"), CFSTR("abc"), 0), kCFCompareLessThan);
  EXPECT_EQ(CFStringCompare(CFSTR("ABC"), CFSTR("abc"), kCFCompareCaseInsensitive), kCFCompareEqualTo);
  EXPECT_EQ(CFSTR("same"), CFSTR("same"));  // one constant per text
  // CFEqual compares content, not identity, so a copy made from the constant must equal it.
  EXPECT_TRUE(CFEqual(CFSTR("same"), CFStringCreateCopy(nullptr, CFSTR("same"))));
}

// 2^40 = 1099511627776 needs more than 32 bits, so reading it as SInt32 must return false, while
// SInt64 gives it back unchanged.
TEST(CFNumber, ReportsWhetherTheValueFitsTheAskedType) {
  const int64_t big = int64_t{1} << 40;
  CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt64Type, &big);
  int32_t small = 0;
  EXPECT_FALSE(CFNumberGetValue(n, kCFNumberSInt32Type, &small));
  int64_t back = 0;
  EXPECT_TRUE(CFNumberGetValue(n, kCFNumberSInt64Type, &back));
  EXPECT_EQ(back, big);
  CFRelease(n);
  // A value that fits, read back in the type it was stored as.
  const int32_t word = 0x10105;
  n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &word);
  EXPECT_TRUE(CFNumberGetValue(n, kCFNumberSInt32Type, &small));
  EXPECT_EQ(small, 0x10105);
  CFRelease(n);
}

// A negative count, or a nonzero count with no bytes, yields null; a zero count with no bytes
// yields an empty object.
TEST(CFData, RefusesNegativeCountsAndCopiesBytes) {
  EXPECT_EQ(CFDataCreate(nullptr, nullptr, -1), nullptr);
  EXPECT_EQ(CFDataCreate(nullptr, nullptr, 3), nullptr);
  uint8_t bytes[3] = {1, 2, 3};
  CFDataRef d = CFDataCreate(nullptr, bytes, 3);
  // Changed after creation: the object must hold its own bytes, so its first byte stays 1.
  bytes[0] = 9;
  ASSERT_EQ(CFDataGetLength(d), 3);
  EXPECT_EQ(CFDataGetBytePtr(d)[0], 1);
  CFRelease(d);
  CFDataRef empty = CFDataCreate(nullptr, nullptr, 0);
  EXPECT_EQ(CFDataGetLength(empty), 0);
  // Empty data gives a null byte pointer, so callers check the length before reading.
  EXPECT_EQ(CFDataGetBytePtr(empty), nullptr);
  CFRelease(empty);
}

// The CFType callbacks make the dictionary retain each key and value it holds.
TEST(CFDictionary, RetainsEntriesKeepsOrderAndReleasesOnReplaceAndRemove) {
  CFStringRef value = CFStringCreateWithCString(nullptr, "v", kCFStringEncodingUTF8);
  CFMutableDictionaryRef d =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFDictionarySetValue(d, CFSTR("b"), value);
  CFDictionarySetValue(d, CFSTR("a"), value);
  // One reference from the create call plus one per entry: 1 + 2 = 3.
  EXPECT_EQ(CFGetRetainCount(value), 3);
  CFDictionarySetValue(d, CFSTR("b"), value);  // same value again: must stay alive
  // Setting the same value under an existing key leaves the count at 3: the old entry's release
  // and the new entry's retain balance.
  EXPECT_EQ(CFGetRetainCount(value), 3);
  const void* keys[2];
  // Keys come back in first-insertion order, "b" before "a", even though "b" was set again later;
  // a null values array asks for keys only.
  CFDictionaryGetKeysAndValues(d, keys, nullptr);
  EXPECT_EQ(textOf(static_cast<CFStringRef>(keys[0])), "b");
  EXPECT_EQ(textOf(static_cast<CFStringRef>(keys[1])), "a");
  // Lookup compares keys by content, not by object.
  CFStringRef otherKey = CFStringCreateWithCString(nullptr, "a", kCFStringEncodingUTF8);
  EXPECT_EQ(CFDictionaryGetValue(d, otherKey), value);
  CFRelease(otherKey);
  CFDictionaryRemoveValue(d, CFSTR("a"));
  // Removing "a" drops one reference, 3 - 1 = 2, and the entry count falls to 1.
  EXPECT_EQ(CFGetRetainCount(value), 2);
  EXPECT_EQ(CFDictionaryGetCount(d), 1);
  CFRelease(d);
  // Releasing the dictionary releases its last entry, leaving only the test's own reference.
  EXPECT_EQ(CFGetRetainCount(value), 1);
  CFRelease(value);
}

// Counting callbacks show that the array retains each stored value once and releases it once when
// freed, and that a capacity of 2 refuses a third append.
TEST(CFArray, UsesTheCallbacksAndKeepsToItsCapacity) {
  static int retains, releases;  // static: the callbacks capture nothing
  // Reset on entry because statics keep their values when the test runs more than once.
  retains = releases = 0;
  // Fields in order: version 0, the retain and release callbacks, then null for the description
  // and equality callbacks.
  const CFArrayCallBacks counting = {0,
                                     [](CFAllocatorRef, const void* v) {
                                       ++retains;
                                       return v;
                                     },
                                     [](CFAllocatorRef, const void*) { ++releases; }, nullptr, nullptr};
  int a = 1, b = 2, c = 3;
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 2, &counting);
  CFArrayAppendValue(array, &a);
  CFArrayAppendValue(array, &b);
  CFArrayAppendValue(array, &c);  // beyond the capacity: refused
  EXPECT_EQ(CFArrayGetCount(array), 2);
  EXPECT_EQ(CFArrayGetValueAtIndex(array, 1), &b);
  // Indices outside 0..count-1 are expected to give null.
  EXPECT_EQ(CFArrayGetValueAtIndex(array, 2), nullptr);
  EXPECT_EQ(CFArrayGetValueAtIndex(array, -1), nullptr);
  CFRelease(array);
  // Only two retains: the refused third append never reached the retain callback.
  EXPECT_EQ(retains, 2);
  EXPECT_EQ(releases, 2);
}

// ---------------------------------------------------------------- PROPERTY LISTS

CFMutableDictionaryRef sampleList() {
  // Builds a dictionary holding one value of each supported kind: a number, text with XML special
  // characters, line ends, data of several lengths, and an array of strings.
  CFMutableDictionaryRef d =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  const int32_t version = 0x10105;
  CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &version);
  CFDictionarySetValue(d, CFSTR("version"), n);
  CFRelease(n);
  // Angle brackets, ampersand and quotes must be escaped by the writer and restored by the reader.
  CFDictionarySetValue(d, CFSTR("name"), CFSTR("A <b> & \"c\""));
  // Line ends of every kind, in a key and a value: a reader turns a bare
  // carriage return into a line feed, so the writer must keep it as a
  // character reference.
  CFDictionarySetValue(d, CFSTR("lines\r"), CFSTR("one\rtwo\r\nthree\n\tfour\r"));
  // Lengths 0 to 3 cover every Base64 tail (no group, two pads, one pad, no pad); 200 gives a long
  // run.
  for (int length : {0, 1, 2, 3, 200}) {
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    // Byte i is i*37+1 cut to 8 bits; for example, i = 7 gives 260, stored as 4, so the values
    // spread over the whole byte range.
    for (int i = 0; i < length; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 37 + 1);
    CFDataRef data = CFDataCreate(nullptr, bytes.data(), length);
    // Keys data0, data1, data2, data3 and data200.
    const std::string key = "data" + std::to_string(length);
    CFStringRef k = CFStringCreateWithCString(nullptr, key.c_str(), kCFStringEncodingUTF8);
    // The dictionary retains key and data, so the local references are released right after.
    CFDictionarySetValue(d, k, data);
    CFRelease(k);
    CFRelease(data);
  }
  const void* items[] = {CFSTR("x"), CFSTR("y")};
  CFArrayRef array = CFArrayCreate(nullptr, items, 2, &kCFTypeArrayCallBacks);
  CFDictionarySetValue(d, CFSTR("list"), array);
  CFRelease(array);
  return d;
}

// Parsing the written XML must give an equal dictionary, and writing that parsed copy must
// reproduce the same bytes, so the writer's output depends only on content.
TEST(CFPropertyList, RoundTripsEveryTypeAndWritesTheSameTextAgain) {
  CFMutableDictionaryRef d = sampleList();
  CFDataRef xml = CFPropertyListCreateXMLData(nullptr, d);
  ASSERT_NE(xml, nullptr);
  CFStringRef error = nullptr;
  CFPropertyListRef back = CFPropertyListCreateFromXMLData(nullptr, xml, kCFPropertyListImmutable, &error);
  ASSERT_NE(back, nullptr) << textOf(error);
  EXPECT_TRUE(CFEqual(back, d));
  CFDataRef again = CFPropertyListCreateXMLData(nullptr, back);
  // Byte-for-byte equality of the two XML texts.
  EXPECT_TRUE(CFEqual(again, xml));
  CFRelease(again);
  CFRelease(back);
  CFRelease(xml);
  CFRelease(d);
}

// Each damaged text must give null and an error whose text contains the listed fragment.
TEST(CFPropertyList, RefusesDamagedTextWithAMessage) {
  const std::string head = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
  std::string deep;
  // Wraps arrays kCFPropertyListMaxDepth + 2 levels deep, past the allowed nesting.
  for (int i = 0; i < kCFPropertyListMaxDepth + 2; ++i) deep = "<array>" + deep + "</array>";
  const struct {
    const char* why;
    std::string xml;
    const char* message;
  } kCases[] = {
      {"empty", "", "empty"},
      {"not XML", "<plist><dict>", "not XML"},
      {"root is not plist", "<dict/>", "root"},
      {"two values", head + "<string/><string/></plist>", "exactly one"},
      {"key without value", head + "<dict><key>a</key></dict></plist>", "without a value"},
      {"value without key", head + "<dict><string>a</string></dict></plist>", "expected <key>"},
      {"duplicate key", head + "<dict><key>a</key><string/><key>a</key><string/></dict></plist>",
       "duplicate"},
      {"integer overflow", head + "<integer>99999999999999999999</integer></plist>", "not an integer"},
      {"integer with letters", head + "<integer>12ab</integer></plist>", "not an integer"},
      {"empty integer", head + "<integer></integer></plist>", "not an integer"},
      {"foreign Base64 byte", head + "<data>AA*A</data></plist>", "Base64"},
      {"Base64 after padding", head + "<data>AA==AA</data></plist>", "Base64"},
      {"lone Base64 digit", head + "<data>AAAAA</data></plist>", "Base64"},
      {"too much padding", head + "<data>A===</data></plist>", "Base64"},
      {"unknown element", head + "<real>1.5</real></plist>", "unsupported"},
      {"nested too deep", head + deep + "</plist>", "nested"},
      // Found by fuzzing: a message quoting bytes that are not UTF-8 was lost.
      {"element name not UTF-8", head + "<\xff\xfe/></plist>",
       "unsupported element <?"
       "?>"},
  };
  for (const auto& c : kCases) {
    CFDataRef data = dataOf(c.xml);
    CFStringRef error = nullptr;
    CFPropertyListRef list = CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListImmutable, &error);
    EXPECT_EQ(list, nullptr) << c.why;
    // find, not equality, so only the listed fragment of each message is fixed.
    EXPECT_NE(textOf(error).find(c.message), std::string::npos) << c.why << ": " << textOf(error);
    CFRelease(list);
    CFRelease(error);
    CFRelease(data);
  }
}

// Covers a full group, one or two padding characters, white space inside and around the text, and
// an unpadded tail that still decodes to two bytes.
TEST(CFPropertyList, DecodesBase64TailsAndSkipsWhiteSpace) {
  const std::string head = "<?xml version=\"1.0\"?><plist version=\"1.0\"><data>";
  const struct {
    const char* text;
    std::vector<uint8_t> bytes;
  } kCases[] = {
      {"", {}},        {"AA==", {0}}, {"AAE=", {0, 1}}, {"AAEC", {0, 1, 2}}, {" AA\nEC ", {0, 1, 2}},
      {"AAE", {0, 1}},
  };
  for (const auto& c : kCases) {
    CFDataRef xml = dataOf(head + c.text + "</data></plist>");
    // A null error pointer asks for no message.
    CFPropertyListRef list = CFPropertyListCreateFromXMLData(nullptr, xml, kCFPropertyListImmutable, nullptr);
    // ASSERT on the type so the cast below only runs on data.
    ASSERT_EQ(CFGetTypeID(list), CFDataGetTypeID()) << c.text;
    CFDataRef data = static_cast<CFDataRef>(list);
    const uint8_t* p = CFDataGetBytePtr(data);
    EXPECT_EQ(std::vector<uint8_t>(p, p + CFDataGetLength(data)), c.bytes) << c.text;
    CFRelease(list);
    CFRelease(xml);
  }
}

// ---------------------------------------------------------------- BUNDLES

class CFBundleTest : public ::testing::Test {
 protected:
  // Lays out a bundle folder with Info.plist and two resources, plus secret.txt one level above
  // the bundle, which the resource lookups must never reach.
  void SetUp() override {
    ASSERT_TRUE(m_temp.Made());
    m_root = m_temp.Name();
    m_folder = m_root + "/Test.bundle";
    mkdir(m_folder.c_str(), 0755);
    mkdir((m_folder + "/Resources").c_str(), 0755);
    mkdir((m_folder + "/Resources/img").c_str(), 0755);
    // The identifier ends with the last six characters of the temporary folder's name, so each
    // run's bundle gets its own identifier.
    write(m_folder + "/Info.plist",
          "<plist><dict><key>Identifier</key><string>com.example.test-" + m_root.substr(m_root.size() - 6) +
              "</string><key>Executable</key><string>" + m_executable + "</string></dict></plist>");
    write(m_folder + "/Resources/knob.png", "png");
    write(m_folder + "/Resources/img/small.png", "png");
    write(m_root + "/secret.txt", "outside");
  }
  // An ASSERT here returns only from this helper, so a failed open skips the write but not the
  // rest of SetUp.
  static void write(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
  }
  // The final true marks the URL as a directory; the bundle object outlives the URL released here.
  CFBundleRef open() {
    CFURLRef url =
        CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const uint8_t*>(m_folder.c_str()),
                                                static_cast<CFIndex>(m_folder.size()), true);
    CFBundleRef bundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    return bundle;
  }
  // A null URL prints as "(none)" so missing results compare like paths; the path must fit the
  // 4096-byte buffer.
  static std::string pathOf(CFURLRef url) {
    if (!url) return "(none)";
    uint8_t buffer[4096];
    EXPECT_TRUE(CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer));
    return reinterpret_cast<char*>(buffer);
  }
  TempFolder m_temp{"cfbundle-"};
  // Executable name written into Info.plist and expected directly inside the bundle folder.
  std::string m_root, m_folder, m_executable = "Test.so";
};

// Opening the same folder twice gives the same object, so each of the two references is released
// at the end.
TEST_F(CFBundleTest, OneObjectPerFolderFoundByItsIdentifier) {
  CFBundleRef first = open();
  ASSERT_NE(first, nullptr);
  CFBundleRef second = open();
  EXPECT_EQ(first, second);
  CFStringRef id = CFBundleGetIdentifier(first);
  ASSERT_NE(id, nullptr);
  // Lookup by the identifier read from Info.plist finds the bundle opened above.
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(id), first);
  CFURLRef url = CFBundleCopyBundleURL(first);
  EXPECT_EQ(pathOf(url), m_folder);
  CFRelease(url);
  CFRelease(second);
  CFRelease(first);
}

// Only files under Resources are found: a folder part of the name is dropped, and a sub-folder or
// type that climbs out gives no URL.
TEST_F(CFBundleTest, FindsResourcesInsideResourcesOnly) {
  CFBundleRef bundle = open();
  const struct {
    const char* why;
    CFStringRef name, type, sub;
    std::string found;  // relative to the bundle folder, "" for none
  } kCases[] = {
      {"name and type", CFSTR("knob"), CFSTR("png"), nullptr, "/Resources/knob.png"},
      {"folder part of the name dropped", CFSTR("resources/img/knob"), CFSTR("png"), nullptr,
       "/Resources/knob.png"},
      {"sub-folder", CFSTR("small"), CFSTR("png"), CFSTR("img"), "/Resources/img/small.png"},
      {"missing file", CFSTR("none"), CFSTR("png"), nullptr, ""},
      {"climbing sub-folder", CFSTR("secret"), CFSTR("txt"), CFSTR("../.."), ""},
      {"type with a folder", CFSTR("x"), CFSTR("/../../secret.txt"), nullptr, ""},
      {"name is only a folder", CFSTR("img/"), nullptr, nullptr, ""},
  };
  for (const auto& c : kCases) {
    CFURLRef url = CFBundleCopyResourceURL(bundle, c.name, c.type, c.sub);
    EXPECT_EQ(pathOf(url), c.found.empty() ? "(none)" : m_folder + c.found) << c.why;
    CFRelease(url);
  }
  CFRelease(bundle);
}

// The executable named in Info.plist resolves to a path directly inside the bundle folder.
TEST_F(CFBundleTest, ExecutableMustLieInTheFolder) {
  CFBundleRef bundle = open();
  CFURLRef url = CFBundleCopyExecutableURL(bundle);
  EXPECT_EQ(pathOf(url), m_folder + "/Test.so");
  CFRelease(url);
  CFRelease(bundle);
}

// The main bundle's identifier is the test program's name, and an unknown identifier gives null.
TEST(CFBundleMain, IsTheProgramsFolderNamedAfterTheProgram) {
  CFBundleRef main = CFBundleGetMainBundle();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(textOf(CFBundleGetIdentifier(main)), "au_tests");
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("no.such.bundle")), nullptr);
}

}  // namespace
