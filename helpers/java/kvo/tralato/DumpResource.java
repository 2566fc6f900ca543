/* Prints a resource class as a PO catalog on standard output.
   Usage: java kvo.tralato.DumpResource RESOURCE [LOCALE]
   The class RESOURCE (or RESOURCE_LOCALE) is loaded through the class
   path.  The header entry comes first, the other entries follow sorted by
   context and msgid, so that the output does not depend on the class's
   table layout.  Exit status 1 when the class cannot be loaded.  */

package kvo.tralato;

import java.io.BufferedWriter;
import java.io.IOException;
import java.io.OutputStreamWriter;
import java.io.PrintWriter;
import java.lang.reflect.Method;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Collections;
import java.util.Enumeration;
import java.util.HashMap;
import java.util.Hashtable;
import java.util.List;
import java.util.Map;
import java.util.ResourceBundle;

public class DumpResource {
  private static final char CONTEXT_SEPARATOR = '\u0004';

  private final PrintWriter out;

  private DumpResource(PrintWriter out) {
    this.out = out;
  }

  /* A PO string: escapes for what cannot stand between quotes, split after
     each embedded newline as catalogs usually are.  */
  private void writeString(String s) {
    int nl = s.indexOf('\n');
    boolean split = nl >= 0 && nl < s.length() - 1;
    if (split)
      out.print("\"\"\n");
    out.print('"');
    for (int i = 0; i < s.length(); i++) {
      char c = s.charAt(i);
      switch (c) {
        case '\n':
          out.print("\\n");
          if (split && i < s.length() - 1)
            out.print("\"\n\"");
          break;
        case '\t': out.print("\\t"); break;
        case '\r': out.print("\\r"); break;
        case '\f': out.print("\\f"); break;
        case '\b': out.print("\\b"); break;
        case '"': out.print("\\\""); break;
        case '\\': out.print("\\\\"); break;
        default:
          if (c < 0x20 || c == 0x7f)
            out.print(String.format("\\%03o", (int) c));
          else
            out.print(c);
      }
    }
    out.print('"');
  }

  private void writeEntry(String key, Object value, String msgidPlural) {
    int sep = key.indexOf(CONTEXT_SEPARATOR);
    if (sep >= 0) {
      out.print("msgctxt ");
      writeString(key.substring(0, sep));
      out.print('\n');
      key = key.substring(sep + 1);
    }
    out.print("msgid ");
    writeString(key);
    out.print('\n');
    if (value instanceof String[]) {
      String[] forms = (String[]) value;
      out.print("msgid_plural ");
      writeString(msgidPlural != null ? msgidPlural : key);
      out.print('\n');
      for (int i = 0; i < forms.length; i++) {
        out.print("msgstr[" + i + "] ");
        writeString(forms[i] != null ? forms[i] : "");
        out.print('\n');
      }
    } else {
      out.print("msgstr ");
      writeString(value.toString());
      out.print('\n');
    }
  }

  /* The raw table value of KEY: a generated class hands out plural entries
     whole through lookup(), other bundles through handleGetObject().  */
  private static Object rawValue(ResourceBundle bundle, Method lookup, String key) {
    if (lookup != null) {
      try {
        Object v = lookup.invoke(bundle, key);
        if (v != null)
          return v;
      } catch (ReflectiveOperationException e) {
        /* fall back below */
      }
    }
    return bundle.getObject(key);
  }

  private void dump(ResourceBundle bundle) {
    Class<?> cls = bundle.getClass();
    Method lookup = null;
    try {
      lookup = cls.getMethod("lookup", String.class);
    } catch (NoSuchMethodException e) {
      lookup = null;
    }
    Object pluralTable = null;
    try {
      pluralTable = cls.getMethod("get_msgid_plural_table").invoke(null);
    } catch (ReflectiveOperationException e) {
      pluralTable = null;
    }

    List<String> keys = new ArrayList<String>();
    Map<String, Object> values = new HashMap<String, Object>();
    Map<String, String> plurals = new HashMap<String, String>();
    int pluralIndex = 0;
    /* In the open-addressing layout the plural table lists the msgid_plural
       strings in the order in which getKeys() meets the plural entries.  */
    for (Enumeration<String> e = bundle.getKeys(); e.hasMoreElements();) {
      String key = e.nextElement();
      Object value = rawValue(bundle, lookup, key);
      if (!(value instanceof String) && !(value instanceof String[]))
        continue;
      if (values.containsKey(key))
        continue;
      keys.add(key);
      values.put(key, value);
      if (value instanceof String[]) {
        if (pluralTable instanceof Hashtable) {
          Object p = ((Hashtable<?, ?>) pluralTable).get(key);
          if (p instanceof String)
            plurals.put(key, (String) p);
        } else if (pluralTable instanceof String[]) {
          String[] table = (String[]) pluralTable;
          if (pluralIndex < table.length)
            plurals.put(key, table[pluralIndex]);
          pluralIndex++;
        }
      }
    }
    Collections.sort(keys);
    boolean first = true;
    if (values.containsKey("")) {
      writeEntry("", values.get(""), null);
      first = false;
    }
    for (String key : keys) {
      if (key.isEmpty())
        continue;
      if (!first)
        out.print('\n');
      first = false;
      writeEntry(key, values.get(key), plurals.get(key));
    }
  }

  public static void main(String[] args) throws IOException {
    if (args.length < 1 || args.length > 2) {
      System.err.println("usage: DumpResource RESOURCE [LOCALE]");
      System.exit(1);
    }
    String className = args.length > 1 ? args[0] + "_" + args[1] : args[0];
    ResourceBundle bundle;
    try {
      Class<?> cls = Class.forName(className);
      bundle = (ResourceBundle) cls.getDeclaredConstructor().newInstance();
    } catch (ReflectiveOperationException | ClassCastException | LinkageError e) {
      System.err.println("DumpResource: cannot load resource class " + className + ": " + e);
      System.exit(1);
      return;
    }
    PrintWriter out = new PrintWriter(new BufferedWriter(
        new OutputStreamWriter(System.out, StandardCharsets.UTF_8)));
    new DumpResource(out).dump(bundle);
    out.flush();
    if (out.checkError())
      System.exit(1);
  }
}
