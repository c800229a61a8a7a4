/*
 * Checks that VnXMLDocument parses text into a tree of elements, texts and other markup. Parse
 * returns false when the whole text was read and true on failure. Describe turns the resulting
 * tree into a compact string, so each case compares one line. Beyond the case table, the tests
 * cover attribute lookup past the index threshold, search among children by name or position, and
 * a failed parse leaving nothing attached. They also cover the nesting limit and trimming by
 * SetValue and SetName.
 */
#include "framework/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Maps each UTF-16 unit below 128 to its char and any other to '?', so u"é" gives "?"; a null
// pointer gives an empty string.
std::string Narrow(const char16_t* s) {
    std::string out;
    for (; s != nullptr && *s != 0; ++s) {
        out += *s < 128 ? static_cast<char>(*s) : '?';
    }
    return out;
}

// A compact description of a node's children: elements as name(attr=v,..){children},
// texts as 'text' (CDATA as <'text'>), unknown markup as ?markup.
std::string Describe(const VnXMLNode* node) {
    std::string out;
    // Walks the children by asking for the one after the previous, starting from nullptr, the same
    // call the search tests use.
    for (const VnXMLNode* c = node->GetNextChild(nullptr); c != nullptr;
         c = node->GetNextChild(c)) {
        if (!out.empty()) {
            out += ' ';
        }
        // Every child must link back to the node it was listed under.
        EXPECT_EQ(c->GetParent(), node);
        switch (c->GetKind()) {
        case VnXMLNode::kElement: {
            out += Narrow(c->GetValue());
            const auto* e = static_cast<const VnXMLElement*>(c);
            if (e->GetFirstAttribute() != nullptr) {
                out += '(';
                for (const VnXMLAttribute* a = e->GetFirstAttribute(); a != nullptr;
                     a = a->GetNextAttribute()) {
                    // A comma follows every attribute except the last: x=1,y=2.
                    out += Narrow(a->GetName()) + "=" + Narrow(a->GetValue()) +
                           (a->GetNextAttribute() ? "," : "");
                }
                out += ')';
            }
            if (c->GetFirstChild() != nullptr) {
                // Recursion describes nested elements, so "<a><b>x</b></a>" becomes a{b{'x'}}.
                out += "{" + Describe(c) + "}";
            }
            break;
        }
        case VnXMLNode::kText:
            out += static_cast<const VnXMLText*>(c)->IsCData() ? "<'" + Narrow(c->GetValue()) + "'>"
                                                               : "'" + Narrow(c->GetValue()) + "'";
            break;
        default:
            out += "?" + Narrow(c->GetValue());
            break;
        }
    }
    return out;
}

TEST(XmlDocument, Cases) {
    // Among others, the cases show that: white space around text is dropped but inner spaces stay;
    // entities and attribute values stay raw; a closing tag with a space or a wrong name fails;
    // any text before the first element fails.
    const struct {
        const char16_t* text;
        bool result; // what Parse returns: false when the whole text was read
        const char* tree;
    } cases[] = {
        {u"<a><b>x</b></a>", false, "a{b{'x'}}"},
        {u"<a><b>  x y  </b></a>", false, "a{b{'x y'}}"},
        {u"<a/>", false, "a"},
        {u"<a />", false, "a"},
        {u"<a></a >", true, ""},
        {u"<a x='1' y=\"2\"/>", false, "a(x=1,y=2)"},
        {u"<a x='1' x='2'/>", true, ""},
        {u"<a>&amp;</a>", false, "a{'&amp;'}"},
        {u"<?xml version=\"1.0\"?><a/>", false, "?<?xml version=\"1.0\"?> a"},
        {u"<a><![CDATA[ <b> ]]></a>", false, "a{<' <b>'>}"},
        {u"<a><b></a>", true, ""},
        {u" <a/>", true, ""},
        {u"x<a/>", true, ""},
        {u"", true, ""},
        // Partial trees: complete top-level nodes before a failure stay.
        {u"<?xml?><!-- note --><a><b></a>", true, "?<?xml?> ?<!-- note -->"},
        {u"<a/><b>", true, "a"},
        // Attribute values keep markup and entities; names may hold anything up to '='.
        {u"<a href = 'x>y&lt;' />", false, "a(href=x>y&lt;)"},
        {u"<a x = \"v  \" >t</a>", false, "a(x=v){'t'}"},
        {u"<a x=1/>", true, ""},
        {u"<a x='1/>", true, ""},
        // Comments end at their "-->": commented-out markup stays inside them.
        {u"<a><!-- a > b --></a>", false, "a{?<!-- a > b -->}"},
        {u"<a><!-- <b>x</b> --><c/></a>", false, "a{?<!-- <b>x</b> --> c}"},
        {u"<!-- <a/> --><b/>", false, "?<!-- <a/> --> b"},
        {u"<a><!----></a>", false, "a{?<!---->}"},
        {u"<a><!---></a>-->", true, ""}, // the comment's "--" is not its opener's
        {u"<a><!-- <b/></a>", true, ""}, // never closed
        {u"<!DOCTYPE a><a/>", false, "?<!DOCTYPE a> a"},
        {u"<a><b/>t1<c/>t2</a>", false, "a{b 't1' c 't2'}"},
        {u"<_a-1.x><_b/></_a-1.x>", false, "_a-1.x{_b}"},
        {u"<a></b>", true, ""},
        {u"<a>text", true, ""},
        {u"<a><![CDATA[open</a>", true, ""},
        {u"<a", true, ""},
        {u"<", true, ""},
        {u"<a><1/></a>", false, "a{?<1/>}"}, // "<1/>" is unknown markup
    };
    // A fresh document per case; the input is printed with each mismatch.
    for (const auto& c : cases) {
        VnXMLDocument document;
        EXPECT_EQ(document.Parse(String(c.text)), c.result) << Narrow(c.text);
        EXPECT_EQ(Describe(&document), c.tree) << Narrow(c.text);
    }
}

// Elements with many attributes (found through an index from 16 on) keep them in order and
// still refuse a repeated name, wherever it comes.
TEST(XmlDocument, ManyAttributes) {
    // 15 and 16 sit on both sides of the index threshold and 600 goes far beyond it; the repeat is
    // absent (-1), early (3) or on the last attribute.
    for (const int count : {15, 16, 600}) {
        for (const int repeatAt : {-1, 3, count - 1}) {
            SCOPED_TRACE(std::to_string(count) + " attributes, repeat at " +
                         std::to_string(repeatAt));
            std::u16string text = u"<a";
            for (int i = 0; i < count; ++i) {
                // The repeated attribute reuses the name n0 but keeps its own value i.
                const std::string attribute =
                    " n" + std::to_string(i == repeatAt ? 0 : i) + "='" + std::to_string(i) + "'";
                text.append(attribute.begin(), attribute.end());
            }
            text += u"/>";
            VnXMLDocument document;
            EXPECT_EQ(document.Parse(String(text.c_str())), repeatAt >= 0);
            if (repeatAt >= 0) {
                // A refused element is not attached, so the document has no child.
                EXPECT_EQ(document.GetFirstChild(), nullptr);
                continue;
            }
            const auto* a = static_cast<const VnXMLElement*>(document.GetFirstChild());
            ASSERT_NE(a, nullptr);
            int i = 0;
            for (const VnXMLAttribute* attribute = a->GetFirstAttribute(); attribute != nullptr;
                 attribute = attribute->GetNextAttribute(), ++i) {
                const std::string name = "n" + std::to_string(i);
                EXPECT_EQ(Narrow(attribute->GetName()), name);
                const std::u16string wide(name.begin(), name.end());
                // Compares pointers: the lookup must return the attribute's own stored value.
                EXPECT_EQ(a->FindAttribute(wide.c_str()), attribute->GetValue());
            }
            EXPECT_EQ(i, count);
            // Names run from n0 up to n599 at most, so n600 never exists, and n is only a prefix
            // of them.
            EXPECT_EQ(a->FindAttribute(u"n600"), nullptr);
            EXPECT_EQ(a->FindAttribute(u"n"), nullptr);
        }
    }
}

TEST(XmlDocument, SearchByPositionAndByName) {
    VnXMLDocument document;
    ASSERT_FALSE(
        document.Parse(String(u"<auth_login_response><session_key>k123</session_key><uid>42</uid>"
                              u"<user><name>A</name></user><user><name>B</name></user>"
                              u"</auth_login_response>")));
    // A name limits the search to children with that value; nullptr starts from the first child.
    const VnXMLNode* root = document.GetNextChild(nullptr, String(u"auth_login_response"));
    ASSERT_NE(root, nullptr);
    // The root is the document's only top-level child.
    EXPECT_EQ(document.GetNextChild(root), nullptr);

    const VnXMLNode* key = root->GetNextChild(nullptr, String(u"session_key"));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(Narrow(key->GetNextChild(nullptr)->GetValue()), "k123");
    const VnXMLNode* uid = root->GetNextChild(nullptr, String(u"uid"));
    EXPECT_EQ(Narrow(uid->GetFirstChild()->GetValue()), "42");
    // By position: the second child is uid.
    EXPECT_EQ(root->GetNextChild(root->GetNextChild(nullptr)), uid);

    // Walking the users by name from the previous one.
    const VnXMLNode* first = root->GetNextChild(nullptr, String(u"user"));
    // Passing first continues the search after it, so this finds the next user element.
    const VnXMLNode* second = root->GetNextChild(first, String(u"user"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(root->GetNextChild(second, String(u"user")), nullptr);
    EXPECT_EQ(Narrow(second->GetFirstChild()->GetFirstChild()->GetValue()), "B");
    // Names are exact, and texts are children that can be found by their value too.
    EXPECT_EQ(root->GetNextChild(nullptr, String(u"USER")), nullptr);
    EXPECT_EQ(root->GetNextChild(nullptr, String(u"use")), nullptr);
    // A text child's value is its text, so searching for "k123" finds it.
    EXPECT_EQ(key->GetNextChild(nullptr, String(u"k123")), key->GetFirstChild());

    const auto* user = static_cast<const VnXMLElement*>(first);
    EXPECT_EQ(user->FindAttribute(u"id"), nullptr);
}

TEST(XmlDocument, FailedElementIsNotAttached) {
    VnXMLDocument document;
    // "<b>" never closes, so the whole element a is dropped rather than kept half built.
    EXPECT_TRUE(document.Parse(String(u"<a><b></a>")));
    EXPECT_EQ(document.GetNextChild(nullptr), nullptr);
    EXPECT_EQ(document.GetNextChild(nullptr, String(u"a")), nullptr);

    // Parsing again replaces the previous tree.
    EXPECT_FALSE(document.Parse(String(u"<c/>")));
    EXPECT_EQ(Describe(&document), "c");
}

TEST(XmlDocument, DeepNestingFails) {
    std::u16string deep;
    // 20000 levels go far past the default limit; the parse fails with nothing attached.
    for (int i = 0; i < 20000; ++i) {
        deep += u"<a>";
    }
    VnXMLDocument document;
    EXPECT_TRUE(document.Parse(String(deep.c_str())));
    EXPECT_EQ(document.GetFirstChild(), nullptr);

    // At the limit itself the tree is read.
    std::u16string open, close;
    for (int i = 0; i < VnXMLNode::kDefaultMaxDepth; ++i) {
        open += u"<a>";
        close += u"</a>";
    }
    EXPECT_FALSE(document.Parse(String((open + close).c_str())));
    EXPECT_NE(document.GetFirstChild(), nullptr);
    // One level more than kDefaultMaxDepth fails, so the limit counts nested elements and allows
    // exactly that many.
    EXPECT_TRUE(document.Parse(String((open + u"<a/>" + close).c_str())));

    // With a limit of 2, two nested elements parse and three fail.
    VnXMLDocument shallow(2);
    EXPECT_FALSE(shallow.Parse(String(u"<a><b/></a>")));
    EXPECT_TRUE(shallow.Parse(String(u"<a><b><c/></b></a>")));
}

TEST(XmlNode, SetValueDropsTrailingWhiteSpaceOnly) {
    VnXMLDocument document;
    // Arguments are text, start and length: all 8 units are taken, then the space, tab, CR and LF
    // at the end are dropped while the two leading spaces stay.
    document.SetValue(u"  ab \t\r\n", 0, 8);
    EXPECT_EQ(Narrow(document.GetValue()), "  ab");
    // Only white space leaves an empty string, not a null value.
    document.SetValue(u"   ", 0, 3);
    ASSERT_NE(document.GetValue(), nullptr);
    EXPECT_EQ(document.GetValue()[0], 0);
    VnXMLAttribute attribute;
    // Five units from index 1 give "name ", whose trailing space is dropped.
    attribute.SetName(u"xname y", 1, 5);
    EXPECT_EQ(Narrow(attribute.GetName()), "name");
}

} // namespace
