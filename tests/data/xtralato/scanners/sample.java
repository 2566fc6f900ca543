package org.example.photos;

class Album {
  void show() {
    // Translators: the window title
    title = TralatoResource.tralato(bundle, "Photo " + "album " + "viewer");
    /* Shown under
     * each picture. */
    label = org.kvo.TralatoResource.ntralato(bundle, "{0} photo", "{0} photos", count);
    menu = TralatoResource.ptralato(bundle, "File", "Open");
    plain = tralato("caf\u00e9 \ud83d\ude00 \101");
    text = MessageFormat.format(tralato("{0} of {1}"), a, b);
    name = getString("key" + "s".length());
  }
}
