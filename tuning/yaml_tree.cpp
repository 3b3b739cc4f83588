/*
 * yaml-cpp's parse events into a YamlNode tree.
 */
#include "tuning/yaml_tree.h"

#include <sstream>

#include "cli/visible_text.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

namespace TreskTuning {
namespace {

/* yaml-cpp's tag of a plain scalar: the parser resolves nothing itself. */
const char *const PLAIN_TAG = "?";

/*
 * Builds the tree of the document: each event adds a node to the innermost open map or sequence. A node's vector of
 * items grows only while it is innermost, so the pointers to the open nodes stay valid.
 */
class TreeBuilder : public YAML::EventHandler {
public:
    explicit TreeBuilder(YamlNode &root) : root_(root) {}

    void OnDocumentStart(const YAML::Mark &) override {}
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark &mark, YAML::anchor_t) override { Add(YamlKind::EMPTY, mark); }
    // The alias is kept as a node of its own kind and the anchor id is dropped, so the tree never
    // holds the content an alias points to.
    void OnAlias(const YAML::Mark &mark, YAML::anchor_t) override { Add(YamlKind::ALIAS, mark); }
    void OnScalar(const YAML::Mark &mark, const std::string &tag, YAML::anchor_t, const std::string &value) override
    {
        YamlNode &node = Add(YamlKind::SCALAR, mark);
        // yaml-cpp tags a quoted scalar "!" and passes on an explicit tag, so both come out as not
        // plain.
        node.plain = tag == PLAIN_TAG;
        node.value = value;
    }
    void OnSequenceStart(const YAML::Mark &mark, const std::string &, YAML::anchor_t,
                         YAML::EmitterStyle::value) override
    {
        // The new node becomes the innermost open one, and what follows lands in its items until
        // the matching end event pops it.
        open_.push_back(&Add(YamlKind::SEQUENCE, mark));
    }
    void OnSequenceEnd() override { open_.pop_back(); }
    void OnMapStart(const YAML::Mark &mark, const std::string &, YAML::anchor_t, YAML::EmitterStyle::value) override
    {
        open_.push_back(&Add(YamlKind::MAP, mark));
    }
    void OnMapEnd() override { open_.pop_back(); }

private:
    YamlNode &Add(YamlKind kind, const YAML::Mark &mark)
    {
        // With nothing open, the event is the document's top node and fills the root itself. For
        // "a: 1" the map start sets the root's kind, then "a" and "1" become its items 0 and 1.
        YamlNode *node = &root_;
        if (!open_.empty()) {
            open_.back()->items.emplace_back();
            node = &open_.back()->items.back();
        }
        node->kind = kind;
        // yaml-cpp counts lines from 0.
        node->line = mark.line + 1;
        return *node;
    }

    YamlNode &root_;
    std::vector<YamlNode *> open_;
};

} // namespace

bool ParseYamlTree(const std::string &text, YamlNode &root, int &line, std::string &error)
{
    // Add only appends items, so nodes left from an earlier parse would mix with the new ones.
    root = YamlNode {};
    std::istringstream in(text);
    try {
        YAML::Parser parser(in);
        TreeBuilder builder(root);
        if (!parser.HandleNextDocument(builder)) {
            line = 1;
            error = "no YAML document: a tuning file holds one";
            return false;
        }
        // The second document gets its own root, so reading on leaves the first tree intact.
        // Reading on also brings out syntax errors after the first document.
        YamlNode second;
        TreeBuilder rest(second);
        if (parser.HandleNextDocument(rest)) {
            // The line is still 0 if no node was added.
            line = second.line > 0 ? second.line : 1;
            error = "a second YAML document: a tuning file holds one";
            return false;
        }
    } catch (const YAML::Exception &e) {
        line = e.mark.is_null() ? 1 : e.mark.line + 1;
        error = "not YAML: " + e.msg;
        return false;
    }
    return true;
}

std::string YamlKindText(const YamlNode &node)
{
    switch (node.kind) {
        case YamlKind::MAP:
            return "a map";
        case YamlKind::SEQUENCE:
            return "a list";
        case YamlKind::EMPTY:
            return "nothing";
        case YamlKind::ALIAS:
            return "an alias";
        // Scalars leave the switch because their text depends on the value and on plain.
        case YamlKind::SCALAR:
            break;
    }
    const std::string quoted = "\"" + TreskCli::Visible(node.value) + "\"";
    return node.plain ? quoted : "the text " + quoted + " (quoted or tagged)";
}

} // namespace TreskTuning
