// Translators: the window title
document.title = tralato("Photo " + "album");

/* A block comment
 * of two lines. */
label.text = ntralato("%d photo", "%d photos", count);

var ratio = width / height / tralato("not a regexp");
var re = /"quoted"/g;
function check() { return /a"b/i; }
menu.add(ptralato("File", "Open"), dtralato("viewer", "Close"));

// Dropped: code follows it.
var other = prefix + "left" + middle + "right";

_("no comment");
tralato("\ud83d\ude00 \x41\u00e9\101");
var node = <item kind="box">Text {tralato("inside markup")}</item>;
if (a < b) tralato("after markup");
