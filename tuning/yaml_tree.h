/*
 * A YAML document as a small tree with the line of every node, built from yaml-cpp's parse events: the tuning file
 * reader needs each key's line and every key of a map, duplicates included, which yaml-cpp's own nodes do not keep.
 */
#ifndef TUNING_YAML_TREE_H
#define TUNING_YAML_TREE_H

#include <string>
#include <vector>

namespace TreskTuning {

enum class YamlKind {
    SCALAR,
    MAP,
    SEQUENCE,
    EMPTY, /* no value, "~" or "null" */
    ALIAS, /* "*name" */
};

struct YamlNode {
    YamlKind kind = YamlKind::EMPTY;
    int line = 0;       /* 1-based */
    bool plain = false; /* a scalar without quotes and without a tag */
    std::string value;  /* a scalar's text */
    /* A map's keys and values in file order: key 0, value 0, key 1, value 1, ...; a sequence's items. */
    std::vector<YamlNode> items;
};

/*
 * Parses `text` as one YAML document into `root`. False with `line` and `error` when it is not YAML, holds no
 * document or more than one.
 */
bool ParseYamlTree(const std::string &text, YamlNode &root, int &line, std::string &error);

/*
 * What a node is, for messages: "a map", "a list", "nothing", "an alias", a plain scalar's text in quotes ("\"2.5\""),
 * "the text \"2.5\" (quoted or tagged)".
 */
std::string YamlKindText(const YamlNode &node);

} // namespace TreskTuning

#endif // TUNING_YAML_TREE_H
