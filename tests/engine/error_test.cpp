// How names are shown in messages.
#include "error.h"

#include <gtest/gtest.h>

namespace kelvo {
namespace {

TEST(WithoutSecrets, KeepsTextWithoutAddresses) {
  EXPECT_EQ("", without_secrets(""));
  EXPECT_EQ("SELECT * FROM a@b WHERE VALUE = '?'",
            without_secrets("SELECT * FROM a@b WHERE VALUE = '?'"));
}

TEST(WithoutSecrets, KeepsAddressesWithoutSecrets) {
  EXPECT_EQ("http://host:80/a/b.h5", without_secrets("http://host:80/a/b.h5"));
  EXPECT_EQ("https://host/a@b.h5", without_secrets("https://host/a@b.h5"));
  EXPECT_EQ("http://", without_secrets("http://"));
}

TEST(WithoutSecrets, HidesUserAndPassword) {
  EXPECT_EQ("http://***@host/x.h5", without_secrets("http://me:secret@host/x.h5"));
  EXPECT_EQ("http://***@host/x.h5", without_secrets("http://me:s@cret@host/x.h5"));
  EXPECT_EQ("http://***@host", without_secrets("http://me@host"));
}

TEST(WithoutSecrets, HidesWhatStandsBehindTheQuestionMark) {
  EXPECT_EQ("https://host/x.h5?***",
            without_secrets("https://host/x.h5?Signature=secret&Key=secret"));
  EXPECT_EQ("https://***@host/x.h5?***", without_secrets("https://me:secret@host/x.h5?to=a@b/c"));
}

TEST(WithoutSecrets, HidesThoseOfEveryAddressInAText) {
  EXPECT_EQ(
      "USE FILE \"http://***@a/x?***\"; USE FILE 'http://***@b/x' # http://c/d",
      without_secrets("USE FILE \"http://u:p@a/x?q=1\"; USE FILE 'http://u:p@b/x' # http://c/d"));
}

TEST(Quoted, ShowsControlBytesAndHidesSecrets) {
  EXPECT_EQ("\"a\\x09\\x0a\\x7f\"", quoted("a\t\n\x7f"));
  EXPECT_EQ("\"http://***@host/x\"", quoted("http://me:secret@host/x"));
}

}  // namespace
}  // namespace kelvo
