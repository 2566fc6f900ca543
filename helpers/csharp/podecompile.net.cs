// Prints a C# satellite assembly or a .resources file as a PO catalog on
// standard output, for podecompile --csharp and --csharp-resources.
// Usage: mono podecompile.net.exe DIRECTORY RESOURCE CULTURE
//        mono podecompile.net.exe FILE.resources  ("-" reads standard input)
// The header entry comes first, the other entries follow sorted by their
// keys (context and msgid), so that the output does not depend on the
// table's order.  Exit status 1 when the input cannot be loaded.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Resources;
using System.Text;
using KVO.Tralato;

public class PodecompileNet {
  private readonly TextWriter output;

  private PodecompileNet (TextWriter output) {
    this.output = output;
  }

  // A PO string: escapes for what cannot stand between quotes, split after
  // each embedded newline as catalogs usually are.
  private void WriteString (string s) {
    int nl = s.IndexOf ('\n');
    bool split = nl >= 0 && nl < s.Length - 1;
    if (split)
      output.Write ("\"\"\n");
    output.Write ('"');
    for (int i = 0; i < s.Length; i++) {
      char c = s[i];
      switch (c) {
        case '\n':
          output.Write ("\\n");
          if (split && i < s.Length - 1)
            output.Write ("\"\n\"");
          break;
        case '\t': output.Write ("\\t"); break;
        case '\r': output.Write ("\\r"); break;
        case '\f': output.Write ("\\f"); break;
        case '\b': output.Write ("\\b"); break;
        case '\a': output.Write ("\\a"); break;
        case '\v': output.Write ("\\v"); break;
        case '"': output.Write ("\\\""); break;
        case '\\': output.Write ("\\\\"); break;
        default:
          if (c < 0x20 || c == 0x7f)
            output.Write ("\\" + Convert.ToString ((int) c, 8).PadLeft (3, '0'));
          else
            output.Write (c);
          break;
      }
    }
    output.Write ('"');
  }

  private void WriteEntry (string key, object value, string msgidPlural) {
    int sep = key.IndexOf (TralatoResourceSet.ContextSeparator);
    if (sep >= 0) {
      output.Write ("msgctxt ");
      WriteString (key.Substring (0, sep));
      output.Write ('\n');
      key = key.Substring (sep + 1);
    }
    output.Write ("msgid ");
    WriteString (key);
    output.Write ('\n');
    if (value is string[]) {
      string[] forms = (string[]) value;
      output.Write ("msgid_plural ");
      WriteString (msgidPlural != null ? msgidPlural : key);
      output.Write ('\n');
      for (int i = 0; i < forms.Length; i++) {
        output.Write ("msgstr[" + i + "] ");
        WriteString (forms[i] != null ? forms[i] : "");
        output.Write ('\n');
      }
    } else {
      output.Write ("msgstr ");
      WriteString (value.ToString ());
      output.Write ('\n');
    }
  }

  private void Dump (IDictionaryEnumerator entries, Hashtable plurals) {
    SortedDictionary<string, object> sorted = new SortedDictionary<string, object> (StringComparer.Ordinal);
    while (entries.MoveNext ()) {
      string key = entries.Key as string;
      object value = entries.Value;
      if (key != null && (value is string || value is string[]))
        sorted[key] = value;
    }
    bool first = true;
    foreach (KeyValuePair<string, object> e in sorted) {
      if (!first)
        output.Write ('\n');
      first = false;
      WriteEntry (e.Key, e.Value, plurals != null ? plurals[e.Key] as string : null);
    }
  }

  private static int Fail (string message) {
    Console.Error.WriteLine ("podecompile.net: " + message);
    return 1;
  }

  public static int Main (string[] args) {
    IDictionaryEnumerator entries;
    Hashtable plurals = null;
    IDisposable toClose = null;
    try {
      if (args.Length == 3) {
        string file = Path.Combine (Path.Combine (args[0], args[2]), args[1] + ".resources.dll");
        if (!File.Exists (file))
          return Fail ("cannot find \"" + file + "\"");
        Assembly assembly = Assembly.LoadFrom (file);
        string className = TralatoResourceManager.SatelliteClassName (args[1], args[2]);
        Type type = assembly.GetType (className);
        if (type == null || !typeof (TralatoResourceSet).IsAssignableFrom (type))
          return Fail ("\"" + file + "\" has no resource class " + className);
        TralatoResourceSet set = (TralatoResourceSet) Activator.CreateInstance (type);
        MethodInfo m = type.GetMethod ("GetMsgidPluralTable", BindingFlags.Public | BindingFlags.Static);
        if (m != null)
          plurals = m.Invoke (null, null) as Hashtable;
        entries = set.GetEnumerator ();
      } else if (args.Length == 1) {
        Stream stream;
        if (args[0] == "-") {
          // The reader needs to seek.
          MemoryStream data = new MemoryStream ();
          using (Stream stdin = Console.OpenStandardInput ())
            stdin.CopyTo (data);
          data.Position = 0;
          stream = data;
        } else {
          stream = File.OpenRead (args[0]);
        }
        ResourceReader reader = new ResourceReader (stream);
        toClose = reader;
        entries = reader.GetEnumerator ();
      } else {
        return Fail ("usage: podecompile.net DIRECTORY RESOURCE CULTURE | podecompile.net FILE");
      }
    } catch (Exception e) {
      if (e is TargetInvocationException && e.InnerException != null)
        e = e.InnerException;
      return Fail (e.Message);
    }

    Stream stdout = Console.OpenStandardOutput ();
    StreamWriter output = new StreamWriter (stdout, new UTF8Encoding (false));
    output.NewLine = "\n";
    try {
      new PodecompileNet (output).Dump (entries, plurals);
      output.Flush ();
    } catch (Exception e) {
      return Fail (e.Message);
    } finally {
      if (toClose != null)
        toClose.Dispose ();
    }
    return 0;
  }
}
