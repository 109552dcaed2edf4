// The digest that ties a names file to its data file, against the published
// values of 64-bit FNV-1a.
#include "platform/digest.h"

#include <gtest/gtest.h>

namespace gravo {
namespace {

TEST(Digest, IsTheFnv1a64OfTheText) {
    const struct {
        std::string text, digest;
    } cases[] = {
        {"", "fnv1a64:cbf29ce484222325"},  // the offset basis itself
        {"a", "fnv1a64:af63dc4c8601ec8c"},
        {"foobar", "fnv1a64:85944171f73967e8"},
    };
    for (const auto& c : cases) EXPECT_EQ(textDigest(c.text), c.digest) << c.text;
    // One byte changed, or one line end more, is another digest.
    EXPECT_NE(textDigest("GRAVO\nT\n"), textDigest("GRAVO\nU\n"));
    EXPECT_NE(textDigest("GRAVO\n"), textDigest("GRAVO\n\n"));
}

}  // namespace
}  // namespace gravo
