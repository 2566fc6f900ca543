/*
 * Builds small lists of messages in memory and checks what searching, editing, copying, sorting
 * and header changes leave in them. Messages come from msg, header_msg or message_alloc; a list
 * they are appended to owns them from then on, and freeing it with level 0 frees them too, while
 * higher levels keep what another list still holds. Searches go by context and msgid together,
 * with or without an index, and several tests run both ways to hold the two to the same answers.
 * Code that changes a msgid in place must tell the list before the next search.
 */
#include <gtest/gtest.h>

#include "libtralatosrc/message.h"
#include "libtralatosrc/str-list.h"

namespace {

// A null ctxt means no context, "" an empty one, and the two are different keys. The size counts
// the final NUL, so an untranslated message has a msgstr of one NUL byte, not an empty one.
message *msg(const char *ctxt, const char *id, const char *str = "", bool obsolete = false) {
  std::optional<std::string> c;
  if (ctxt) c = ctxt;
  std::string s = str;
  message *mp =
      message_alloc(c, id, std::nullopt, s.c_str(), s.size() + 1, source_position{"f.po", 1});
  mp->obsolete = obsolete;
  return mp;
}

TEST(MessageListIndex, SearchDistinguishesContextAndFindsHeader) {
  for (bool indexed : {true, false}) {
    message_list *mlp = message_list_alloc(indexed);
    message *header = msg(nullptr, "", "Content-Type: text/plain; charset=UTF-8\n");
    message *plain = msg(nullptr, "open");
    message *menu = msg("menu", "open");
    message *empty_ctxt = msg("", "open");
    for (message *m : {header, plain, menu, empty_ctxt}) message_list_append(mlp, m);
    EXPECT_EQ(message_list_search(mlp, nullptr, ""), header) << indexed;
    EXPECT_EQ(message_list_search(mlp, (const char *)nullptr, "open"), plain);
    EXPECT_EQ(message_list_search(mlp, "menu", "open"), menu);
    EXPECT_EQ(message_list_search(mlp, "", "open"), empty_ctxt);
    EXPECT_EQ(message_list_search(mlp, std::optional<std::string>("menu"), "open"), menu);
    // Joined without a separator, "men" and "uopen" read the same as "menu" and "open", so this
    // fails if the key's two parts run together.
    EXPECT_EQ(message_list_search(mlp, "men", "uopen"), nullptr);
    EXPECT_EQ(message_list_search(mlp, nullptr, "close"), nullptr);
    message_list_free(mlp, 0);
  }
}

// A reader hashes a key once for its lookup and its append: what it
// appends that way is found by every search, through the index's growth,
// and a live entry still wins over an obsolete one of the same key.
TEST(MessageListIndex, AppendWithKnownHashIsFoundEverywhere) {
  message_list *mlp = message_list_alloc(true);
  std::vector<message *> ms;
  for (int i = 0; i < 500; i++) {
    std::string id = "message number " + std::to_string(i);
    message *mp = msg(i % 3 == 0 ? "ctx" : i % 3 == 1 ? "" : nullptr, id.c_str());
    uint64_t h = message_key_hash(mp->msgctxt, mp->msgid);
    // The search and the append below must be given the hash of exactly this context and msgid;
    // with another, the entry would sit where an ordinary search does not look.
    ASSERT_EQ(message_list_search(mlp, mp->msgctxt, mp->msgid, h), nullptr);
    message_list_append(mlp, mp, h);
    ms.push_back(mp);
  }
  for (message *mp : ms) {
    EXPECT_EQ(message_list_search(mlp, mp->msgctxt, mp->msgid), mp) << mp->msgid;
    EXPECT_EQ(
        message_list_search(mlp, mp->msgctxt ? mp->msgctxt->c_str() : nullptr, mp->msgid.c_str()),
        mp);
  }
  // The obsolete entry goes in first, so taking the first match would return old.
  message *old = msg(nullptr, "twice", "", true), *live = msg(nullptr, "twice");
  message_list_append(mlp, old, message_key_hash(old->msgctxt, old->msgid));
  message_list_append(mlp, live, message_key_hash(live->msgctxt, live->msgid));
  EXPECT_EQ(message_list_search(mlp, nullptr, "twice"), live);
  message_list_free(mlp, 0);
}

TEST(MessageListIndex, StaysValidThroughEdits) {
  message_list *mlp = message_list_alloc(true);
  std::vector<message *> ms;
  for (int i = 0; i < 1000; i++) {
    ms.push_back(msg(nullptr, ("id" + std::to_string(i)).c_str()));
    message_list_append(mlp, ms.back());
  }
  message *front = msg(nullptr, "front");
  // Prepending moves each item one place on, so positions remembered before it no longer fit.
  message_list_prepend(mlp, front);
  EXPECT_EQ(mlp->items[0], front);
  EXPECT_EQ(message_list_search(mlp, nullptr, "front"), front);

  // Keep the even ones; the others leave the list but are not freed.
  std::vector<message *> removed;
  message_list_remove_if_not(mlp, [&](const message *m) {
    // front has no number after its first two letters, and std::stoi would throw on "ont".
    if (m == front) return true;
    int n = std::stoi(m->msgid.substr(2));
    // The list gives up the messages it drops, so they are collected here and freed after the
    // searches.
    if (n % 2) removed.push_back(const_cast<message *>(m));
    return n % 2 == 0;
  });
  EXPECT_EQ(mlp->count(), 501u);
  EXPECT_EQ(message_list_search(mlp, nullptr, "id998"), ms[998]);
  EXPECT_EQ(message_list_search(mlp, nullptr, "id999"), nullptr);
  for (message *m : removed) message_free(m);

  // The strings change: the index follows after the notice.
  ms[0]->msgid = "renamed";
  message_list_msgids_changed(mlp);
  EXPECT_EQ(message_list_search(mlp, nullptr, "renamed"), ms[0]);
  EXPECT_EQ(message_list_search(mlp, nullptr, "id0"), nullptr);

  // Deleting shows the next message with the same key.
  message *dup = msg(nullptr, "id2");
  message_list_append(mlp, dup);
  // dup and ms[2] have the same msgid, so the pointer, not the key, tells which one to delete.
  size_t pos = 0;
  while (mlp->items[pos] != ms[2]) pos++;
  message_list_delete_nth(mlp, pos);
  EXPECT_EQ(message_list_search(mlp, nullptr, "id2"), dup);

  message *inserted = msg(nullptr, "id4");
  // Among live entries of one key the first in the list wins: at position 0 the new message comes
  // before ms[4].
  message_list_insert_at(mlp, 0, inserted);
  EXPECT_EQ(message_list_search(mlp, nullptr, "id4"), inserted);
  message_list_free(mlp, 0);
}

TEST(MessageListIndex, PrefersLiveEntryOverObsoleteOne) {
  for (bool indexed : {true, false}) {
    message_list *mlp = message_list_alloc(indexed);
    message *old = msg(nullptr, "same", "alt", true);
    message *live = msg(nullptr, "same", "neu");
    message_list_append(mlp, old);
    message_list_append(mlp, live);
    EXPECT_EQ(message_list_search(mlp, nullptr, "same"), live);
    message_list_free(mlp, 0);
  }
}

TEST(MessageFilepos, AddsEachPositionOnce) {
  message *mp = msg(nullptr, "x");
  // The second round repeats the first and adds nothing: 50 lines of a.c, then b.c:3 and b.c
  // without a line, make 52.
  for (int round = 0; round < 2; round++)
    for (int i = 0; i < 50; i++) message_comment_filepos(mp, "a.c", i);
  message_comment_filepos(mp, "b.c", 3);
  message_comment_filepos(mp, "b.c", NO_LINE);
  message_comment_filepos(mp, "b.c", NO_LINE);
  ASSERT_EQ(mp->filepos_count(), 52u);
  EXPECT_EQ(mp->filepos[0], (source_position{"a.c", 0}));
  EXPECT_EQ(mp->filepos[49], (source_position{"a.c", 49}));
  EXPECT_EQ(mp->filepos[51], (source_position{"b.c", NO_LINE}));
  // A caller may empty the positions directly; adding still works.
  mp->filepos.clear();
  // a.c:7 was among the positions just cleared. A record of seen positions that outlived the
  // vector's contents would refuse it here.
  message_comment_filepos(mp, "a.c", 7);
  message_comment_filepos(mp, "a.c", 7);
  EXPECT_EQ(mp->filepos_count(), 1u);
  message_free(mp);
}

TEST(MessageCopy, IsIndependent) {
  message *mp = msg("c", "id", "str");
  mp->msgid_plural = "ids";
  // Plural forms lie in one string, each ended by a NUL: 4 + 1 + 4 + 1 = 10 bytes. The length is
  // needed because a plain literal would stop at the first NUL.
  mp->msgstr = std::string("eins\0zwei\0", 10);
  message_comment_append(mp, "tc");
  message_comment_dot_append(mp, "ec");
  message_comment_filepos(mp, "a.c", 1);
  mp->is_fuzzy = true;
  mp->is_format[format_c] = format_yes;
  mp->range = {1, 5};
  mp->do_wrap = wrap_no;
  mp->prev_msgid = "old";
  mp->obsolete = true;
  message *copy = message_copy(mp);
  EXPECT_EQ(copy->msgctxt, mp->msgctxt);
  EXPECT_EQ(copy->msgstr, mp->msgstr);
  EXPECT_EQ(copy->msgstr_len(), 10u);
  EXPECT_EQ(copy->comment.items, mp->comment.items);
  EXPECT_EQ(copy->comment_dot.items, mp->comment_dot.items);
  EXPECT_EQ(copy->filepos, mp->filepos);
  EXPECT_TRUE(copy->is_fuzzy);
  EXPECT_EQ(copy->is_format[format_c], format_yes);
  EXPECT_EQ(copy->range.max, 5);
  EXPECT_EQ(copy->do_wrap, wrap_no);
  EXPECT_EQ(copy->prev_msgid, mp->prev_msgid);
  EXPECT_TRUE(copy->obsolete);
  EXPECT_FALSE(copy->prev_msgctxt);
  message_comment_append(copy, "more");
  copy->msgid = "changed";
  *copy->prev_msgid += " text";
  copy->prev_msgctxt = std::optional<std::string>("");
  EXPECT_EQ(mp->comment.count(), 1u);
  EXPECT_EQ(mp->msgid, "id");
  EXPECT_EQ(mp->prev_msgid, "old");
  EXPECT_NE(copy->prev_msgid, mp->prev_msgid);
  // An empty previous context is a context, not none.
  EXPECT_TRUE(copy->prev_msgctxt.has_value());
  EXPECT_FALSE(mp->prev_msgctxt);
  copy->prev_msgctxt = std::nullopt;
  EXPECT_EQ(copy->prev_msgctxt, mp->prev_msgctxt);
  EXPECT_EQ(message_msgstr_forms(mp), (std::vector<std::string>{"eins", "zwei"}));
  message_free(mp);
  message_free(copy);
}

TEST(RareString, ComparesLikeTheOptionalItReplaces) {
  const std::optional<std::string> values[] = {std::nullopt, std::string(), std::string("menu")};
  for (const auto &a : values)
    for (const auto &b : values) {
      // Nine pairs in all. No string and an empty string must differ, whichever side is the
      // rare_string and whichever the optional.
      rare_string ra = a, rb = b;
      EXPECT_EQ(ra == rb, a == b);
      EXPECT_EQ(ra == b, a == b);
      EXPECT_EQ(a == rb, a == b);
      EXPECT_EQ(ra != b, a != b);
      EXPECT_EQ(std::optional<std::string>(ra), a);
    }
}

TEST(MessageListCopy, DeepOrShared) {
  msgdomain_list *mdlp = msgdomain_list_alloc(true);
  message *a = msg(nullptr, "a", "x");
  message_list_append(mdlp->items[0]->messages, a);
  // Level 0 duplicates the messages; level 1 makes new lists that hold the same message pointers.
  msgdomain_list *deep = msgdomain_list_copy(mdlp, 0);
  msgdomain_list *shared = msgdomain_list_copy(mdlp, 1);
  message *da = message_list_search(deep->items[0]->messages, nullptr, "a");
  ASSERT_NE(da, nullptr);
  EXPECT_NE(da, a);
  EXPECT_EQ(message_list_search(shared->items[0]->messages, nullptr, "a"), a);
  da->msgstr = "changed";
  EXPECT_EQ(a->msgstr, std::string("x\0", 2));
  msgdomain_list_free(deep);
  // The messages here belong to mdlp as well, so the lists go with level 1, which leaves messages
  // alone, and the domains are deleted by hand. The last call then frees a just once.
  for (msgdomain *mdp : shared->items) {
    message_list_free(mdp->messages, 1);
    delete mdp;
  }
  delete shared;
  msgdomain_list_free(mdlp);
}

TEST(MessageListList, SearchesAllListsPreferringTranslations) {
  message_list *a = message_list_alloc(true), *b = message_list_alloc(false);
  message *untranslated = msg(nullptr, "k", "");
  message *translated = msg(nullptr, "k", "v");
  message_list_append(a, untranslated);
  message_list_append(b, translated);
  message_list_list *mllp = message_list_list_alloc();
  message_list_list_append(mllp, nullptr);  // a placeholder
  message_list_list_append(mllp, a);
  message_list_list *other = message_list_list_alloc();
  message_list_list_append(other, b);
  message_list_list_append_list(mllp, other);
  EXPECT_EQ(mllp->count(), 3u);
  // a comes first and has the key, but its entry is untranslated, so the search goes on to b.
  EXPECT_EQ(message_list_list_search(mllp, std::nullopt, "k"), translated);
  EXPECT_EQ(message_list_list_search(mllp, std::nullopt, "none"), nullptr);
  // b is in both outer lists. Level 2 frees only the outer ones, and a and b are freed once each
  // afterwards.
  message_list_list_free(other, 2);
  message_list_list_free(mllp, 2);
  message_list_free(a, 0);
  message_list_free(b, 0);
}

TEST(MsgdomainList, StartsWithDefaultDomainAndCreatesSublists) {
  msgdomain_list *mdlp = msgdomain_list_alloc(true);
  ASSERT_EQ(mdlp->count(), 1u);
  EXPECT_EQ(mdlp->items[0]->domain_name, "messages");
  EXPECT_EQ(msgdomain_list_sublist(mdlp, "messages", false), mdlp->items[0]->messages);
  EXPECT_EQ(msgdomain_list_sublist(mdlp, "other", false), nullptr);
  message_list *other = msgdomain_list_sublist(mdlp, "other", true);
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(other->use_hashtable);
  EXPECT_EQ(msgdomain_list_sublist(mdlp, "other", true), other);
  EXPECT_EQ(mdlp->count(), 2u);
  msgdomain_list_free(mdlp);
}

message *header_msg(const std::string &text) {
  return message_alloc(std::nullopt, "", std::nullopt, text.c_str(), text.size() + 1,
                       source_position{"h.po", 1});
}

TEST(HeaderFields, GetSetRemove) {
  const std::string h =
      "Project-Id-Version: demo 1.0\nLanguage-Team: German\nMIME-Version: 1.0\n"
      "Content-Type: text/plain; charset=UTF-8\n";
  message *mp = header_msg(h);
  // The name may be given with or without its colon, is compared with case, and has to match up to
  // the colon in the header.
  EXPECT_EQ(message_header_field(mp, "Content-Type"), "text/plain; charset=UTF-8");
  EXPECT_EQ(message_header_field(mp, "Content-Type:"), "text/plain; charset=UTF-8");
  EXPECT_EQ(message_header_field(mp, "Language"), std::nullopt);  // not Language-Team
  EXPECT_EQ(message_header_field(mp, "content-type"), std::nullopt);
  message_free(mp);

  // Setting a field keeps the header's other lines and ends it with a newline even if it had none.
  // A replaced value keeps the spacing after the colon, so "A:1" becomes "A:2", not "A: 2"; a
  // missing field goes to the end.
  struct {
    std::string header, field, value, expected;
  } cases[] = {
      {"A: 1\nB: 2\n", "B", "3", "A: 1\nB: 3\n"},
      {"A: 1\nB: 2", "B", "3", "A: 1\nB: 3\n"},
      {"A:1\n", "A", "2", "A:2\n"},
      {"A: 1\n", "C", "3", "A: 1\nC: 3\n"},
      {"A: 1", "C", "3", "A: 1\nC: 3\n"},
      {"", "C", "3", "C: 3\n"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(header_set_field(c.header, c.field.c_str(), c.value.c_str()), c.expected) << c.header;
  EXPECT_EQ(header_remove_field("A: 1\nB: 2\nC: 3\n", "B"), "A: 1\nC: 3\n");
  EXPECT_EQ(header_remove_field("A: 1\n", "Z"), "A: 1\n");
}

TEST(HeaderFields, SetHeaderFieldPlacesMissingFieldInUsualOrder) {
  msgdomain_list *mdlp = msgdomain_list_alloc(true);
  message_list_append(mdlp->items[0]->messages,
                      header_msg("Project-Id-Version: demo\nLanguage-Team: German\n"
                                 "MIME-Version: 1.0\n"));
  message_list_append(mdlp->items[0]->messages, msg(nullptr, "x"));
  msgdomain_list_set_header_field(mdlp, "Language:", "de");
  // c_str() leaves out the NUL stored at the end of msgstr. The new field lands after
  // Language-Team, not at the end of the header.
  EXPECT_EQ(std::string(mdlp->items[0]->messages->items[0]->msgstr.c_str()),
            "Project-Id-Version: demo\nLanguage-Team: German\nLanguage: de\nMIME-Version: 1.0\n");
  msgdomain_list_set_header_field(mdlp, "Language", "fr");
  EXPECT_EQ(message_header_field(mdlp->items[0]->messages->items[0], "Language"), "fr");
  // Only the header changes; the untranslated message still has its single NUL.
  EXPECT_EQ(mdlp->items[0]->messages->items[1]->msgstr, std::string(1, '\0'));
  msgdomain_list_free(mdlp);
}

msgdomain_list *catalog(const char *potcdate, const char *translation) {
  msgdomain_list *mdlp = msgdomain_list_alloc(true);
  message_list_append(mdlp->items[0]->messages,
                      header_msg(std::string("Project-Id-Version: x\nPOT-Creation-Date: ") +
                                 potcdate + "\nContent-Type: text/plain; charset=UTF-8\n"));
  message_list_append(mdlp->items[0]->messages, msg(nullptr, "a", translation));
  return mdlp;
}

TEST(MsgdomainListEqual, ComparesPositionallyOptionallyIgnoringCreationDate) {
  // b differs from a only in the creation date, c only in the translation of the second message.
  msgdomain_list *a = catalog("2026-01-01", "eins"), *b = catalog("2026-02-02", "eins"),
                 *c = catalog("2026-01-01", "zwei");
  EXPECT_TRUE(msgdomain_list_equal(a, a, false));
  EXPECT_FALSE(msgdomain_list_equal(a, b, false));
  EXPECT_TRUE(msgdomain_list_equal(a, b, true));
  EXPECT_FALSE(msgdomain_list_equal(a, c, true));
  // One reference more makes the catalogs unequal, even with the date ignored.
  message_comment_filepos(b->items[0]->messages->items[1], "x.c", 1);
  EXPECT_FALSE(msgdomain_list_equal(a, b, true));
  msgdomain_list_free(a);
  msgdomain_list_free(b);
  msgdomain_list_free(c);
}

TEST(MsgdomainListEnglish, FillsOnlyUntranslatedMessages) {
  msgdomain_list *mdlp = catalog("d", "");
  message_list *mlp = mdlp->items[0]->messages;
  // Three NUL bytes are three empty plural forms. Form 0 is filled from the msgid and the others
  // from msgid_plural: 5 + 6 + 6 = 17 bytes.
  message *plural = message_alloc(std::nullopt, "file", std::string("files"),
                                  std::string("\0\0\0", 3), source_position{"f", 1});
  message *done = msg(nullptr, "done", "fertig");
  message_list_append(mlp, plural);
  message_list_append(mlp, done);
  std::string header_before = mlp->items[0]->msgstr;
  EXPECT_EQ(msgdomain_list_english(mdlp), mdlp);
  EXPECT_EQ(mlp->items[0]->msgstr, header_before);
  EXPECT_EQ(mlp->items[1]->msgstr, std::string("a\0", 2));
  EXPECT_EQ(plural->msgstr, std::string("file\0files\0files\0", 17));
  EXPECT_EQ(done->msgstr, std::string("fertig\0", 7));
  msgdomain_list_free(mdlp);
}

TEST(MsgdomainListSort, StableWithHeaderFirst) {
  msgdomain_list *mdlp = msgdomain_list_alloc(true);
  message_list *mlp = mdlp->items[0]->messages;
  message_list_append(mlp, header_msg("X: y\n"));
  message *b1 = msg(nullptr, "b", "1"), *a = msg(nullptr, "a"), *b2 = msg("ctx", "b", "2"),
          *c = msg(nullptr, "c");
  message_comment_filepos(b1, "z.c", 5);
  message_comment_filepos(a, "y.c", 9);
  message_comment_filepos(a, "z.c", 1);
  message_comment_filepos(b2, "y.c", 10);
  for (message *m : {b1, a, b2, c}) message_list_append(mlp, m);

  msgdomain_list_sort_by_msgid(mdlp);
  EXPECT_TRUE(mlp->items[0]->is_header());
  EXPECT_EQ((std::vector<message *>(mlp->items.begin() + 1, mlp->items.end())),
            (std::vector<message *>{a, b1, b2, c}));

  // a goes by y.c:9, in spite of its z.c:1; then comes y.c:10 for b2, since lines compare as
  // numbers, and z.c:5 for b1.
  msgdomain_list_sort_by_filepos(mdlp);
  EXPECT_TRUE(mlp->items[0]->is_header());
  // Without references first, then by file and line.
  EXPECT_EQ((std::vector<message *>(mlp->items.begin() + 1, mlp->items.end())),
            (std::vector<message *>{c, a, b2, b1}));
  EXPECT_EQ(message_list_search(mlp, nullptr, "b"), b1);
  msgdomain_list_free(mdlp);
}

TEST(StringList, AppendUniqueMemberJoin) {
  string_list *slp = string_list_alloc();
  string_list_append(slp, "a");
  // append_unique adds only what is missing, append whatever it is given, hence "a", "b", "a".
  string_list_append_unique(slp, "b");
  string_list_append_unique(slp, "a");
  string_list_append(slp, "a");
  EXPECT_EQ(slp->items, (std::vector<std::string>{"a", "b", "a"}));
  EXPECT_TRUE(string_list_member(slp, "b"));
  EXPECT_FALSE(string_list_member(slp, "c"));
  EXPECT_EQ(string_list_join(slp, ", "), "a, b, a");
  // The third argument is put after the last item. With true as the fourth it is left out if the
  // text already ends with it, so "x\n" does not get a second newline.
  EXPECT_EQ(string_list_join(slp, "", '\n'), "aba\n");
  string_list_destroy(slp);
  // string_list_destroy empties the list but leaves it usable; string_list_free gives up the list
  // itself.
  EXPECT_TRUE(slp->empty());
  string_list_append(slp, "x\n");
  EXPECT_EQ(string_list_join(slp, "", '\n', true), "x\n");
  string_list_free(slp);
}

}  // namespace
