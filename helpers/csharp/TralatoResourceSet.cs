// The run-time side of the satellite assemblies that pocompile --csharp
// writes: the resource set their generated classes derive from, and a
// resource manager that finds those assemblies by culture.
using System;
using System.Collections;
using System.Globalization;
using System.IO;
using System.Reflection;
using System.Resources;
using System.Text;

namespace KVO.Tralato {

// A resource set whose values are strings, or string arrays for messages
// with plural forms.  The keys of messages with a context are the context,
// U+0004 and the msgid.  A generated class fills Table in ReadResources on
// first use and overrides PluralEval with the catalog's plural formula.
public class TralatoResourceSet : ResourceSet {
  public const char ContextSeparator = '\u0004';

  private bool readerDone;

  public TralatoResourceSet () : base () {
  }

  public TralatoResourceSet (IResourceReader reader) : base (reader) {
  }

  public TralatoResourceSet (string fileName) : base (fileName) {
  }

  // A set read from a .resources reader is read once, by the base
  // constructor; generated classes replace this with their own table.
  protected override void ReadResources () {
    if (Reader != null && !readerDone) {
      readerDone = true;
      base.ReadResources ();
    }
  }

  public override object GetObject (string msgid) {
    ReadResources ();
    if (Table == null)
      throw new InvalidOperationException ("the resource set is closed");
    return Table[msgid];
  }

  public override object GetObject (string msgid, bool ignoreCase) {
    object value = GetObject (msgid);
    if (value != null || !ignoreCase)
      return value;
    foreach (DictionaryEntry e in Table)
      if (String.Compare ((string) e.Key, msgid, StringComparison.OrdinalIgnoreCase) == 0)
        return e.Value;
    return null;
  }

  // The singular translation: a plural entry gives its first form.
  private static string AsString (object value) {
    if (value is string)
      return (string) value;
    if (value is string[]) {
      string[] forms = (string[]) value;
      return forms.Length > 0 ? forms[0] : null;
    }
    return null;
  }

  public override string GetString (string msgid) {
    return AsString (GetObject (msgid));
  }

  public override string GetString (string msgid, bool ignoreCase) {
    return AsString (GetObject (msgid, ignoreCase));
  }

  // The translation of MSGID for the number N, or null when there is none.
  public virtual string GetPluralString (string msgid, string msgidPlural, long n) {
    object value = GetObject (msgid);
    if (value is string[]) {
      string[] forms = (string[]) value;
      long index = PluralEval (n);
      // A formula that points past the forms the catalog holds gives the
      // first form rather than an exception.
      if (index < 0 || index >= forms.Length)
        index = 0;
      return forms.Length > 0 ? forms[index] : null;
    }
    return value as string;
  }

  public virtual string GetParticularString (string msgctxt, string msgid) {
    return GetString (msgctxt + ContextSeparator + msgid);
  }

  public virtual string GetParticularPluralString (string msgctxt, string msgid,
                                                   string msgidPlural, long n) {
    return GetPluralString (msgctxt + ContextSeparator + msgid, msgidPlural, n);
  }

  // The index of the plural form for N; generated classes override it.
  protected virtual long PluralEval (long n) {
    return n == 1 ? 0 : 1;
  }

  public virtual ICollection Keys {
    get {
      ReadResources ();
      return Table.Keys;
    }
  }

  public override IDictionaryEnumerator GetEnumerator () {
    ReadResources ();
    return Table.GetEnumerator ();
  }
}

// Finds the satellite assembly of a culture as
// <base directory>/<culture>/<resource>.resources.dll and the class that
// pocompile generated in it; lookups go from the culture to its parents and
// give the msgid (or msgid_plural) when no catalog has the message.
public class TralatoResourceManager : ResourceManager {
  private readonly string resourceName;
  private readonly string baseDirectory;
  private readonly Hashtable sets = new Hashtable ();

  public TralatoResourceManager (string resourceName, Assembly assembly)
    : this (resourceName, Path.GetDirectoryName (assembly.Location)) {
  }

  public TralatoResourceManager (string resourceName, string baseDirectory) : base () {
    this.resourceName = resourceName;
    this.baseDirectory = baseDirectory;
    BaseNameField = resourceName;
  }

  // The class name for a resource name: names that are not C# identifiers
  // are escaped character by character.
  public static string ConstructClassName (string name) {
    bool plain = name.Length > 0 && !(name[0] >= '0' && name[0] <= '9');
    foreach (char c in name)
      if (!(c < 0x80 && (Char.IsLetterOrDigit (c) || c == '_')))
        plain = false;
    if (plain)
      return name;
    StringBuilder b = new StringBuilder ("__UESCAPED__");
    for (int i = 0; i < name.Length; i++) {
      int c = name[i];
      if (Char.IsHighSurrogate (name, i) && i + 1 < name.Length && Char.IsLowSurrogate (name, i + 1)) {
        c = Char.ConvertToUtf32 (name[i], name[i + 1]);
        i++;
      }
      if (c < 0x80 && Char.IsLetterOrDigit ((char) c))
        b.Append ((char) c);
      else if (c >= 0x10000)
        b.Append ("_U").Append (c.ToString ("x8"));
      else
        b.Append ("_u").Append (c.ToString ("x4"));
    }
    return b.ToString ();
  }

  // The class of RESOURCENAME for the culture CULTURENAME.
  public static string SatelliteClassName (string resourceName, string cultureName) {
    return ConstructClassName (resourceName) + "_" + cultureName.Replace ('-', '_');
  }

  // The resource set of exactly the culture named CULTURENAME (which need
  // not be a culture the runtime knows), or null.
  public TralatoResourceSet GetResourceSet (string cultureName) {
    if (cultureName.Length == 0)
      return null;
    lock (sets) {
      if (sets.ContainsKey (cultureName))
        return (TralatoResourceSet) sets[cultureName];
      TralatoResourceSet set = null;
      string file = Path.Combine (Path.Combine (baseDirectory, cultureName),
                                  resourceName + ".resources.dll");
      if (File.Exists (file)) {
        Assembly assembly = Assembly.LoadFrom (file);
        Type type = assembly.GetType (SatelliteClassName (resourceName, cultureName));
        if (type != null)
          set = Activator.CreateInstance (type) as TralatoResourceSet;
      }
      sets[cultureName] = set;
      return set;
    }
  }

  protected override ResourceSet InternalGetResourceSet (CultureInfo culture,
                                                         bool createIfNotExists,
                                                         bool tryParents) {
    foreach (TralatoResourceSet set in Chain (culture, tryParents))
      return set;
    return null;
  }

  public override ResourceSet GetResourceSet (CultureInfo culture, bool createIfNotExists,
                                              bool tryParents) {
    return InternalGetResourceSet (culture, createIfNotExists, tryParents);
  }

  // The resource sets of CULTURE and, with TRYPARENTS, of its parents.
  private IEnumerable Chain (CultureInfo culture, bool tryParents) {
    if (culture == null)
      culture = CultureInfo.CurrentUICulture;
    for (CultureInfo c = culture; c != null && c.Name.Length > 0; c = c.Parent) {
      TralatoResourceSet set = GetResourceSet (c.Name);
      if (set != null)
        yield return set;
      if (!tryParents)
        break;
    }
  }

  public override object GetObject (string msgid) {
    return GetObject (msgid, null);
  }

  public override object GetObject (string msgid, CultureInfo culture) {
    foreach (TralatoResourceSet set in Chain (culture, true)) {
      object value = set.GetObject (msgid);
      if (value != null)
        return value;
    }
    return null;
  }

  public override string GetString (string msgid) {
    return GetString (msgid, null);
  }

  public override string GetString (string msgid, CultureInfo culture) {
    foreach (TralatoResourceSet set in Chain (culture, true)) {
      string s = set.GetString (msgid);
      if (s != null)
        return s;
    }
    return msgid;
  }

  public virtual string GetPluralString (string msgid, string msgidPlural, long n) {
    return GetPluralString (msgid, msgidPlural, n, null);
  }

  public virtual string GetPluralString (string msgid, string msgidPlural, long n,
                                         CultureInfo culture) {
    foreach (TralatoResourceSet set in Chain (culture, true)) {
      string s = set.GetPluralString (msgid, msgidPlural, n);
      if (s != null)
        return s;
    }
    return n == 1 ? msgid : msgidPlural;
  }

  public virtual string GetParticularString (string msgctxt, string msgid) {
    return GetParticularString (msgctxt, msgid, null);
  }

  public virtual string GetParticularString (string msgctxt, string msgid, CultureInfo culture) {
    foreach (TralatoResourceSet set in Chain (culture, true)) {
      string s = set.GetParticularString (msgctxt, msgid);
      if (s != null)
        return s;
    }
    return msgid;
  }

  public virtual string GetParticularPluralString (string msgctxt, string msgid,
                                                   string msgidPlural, long n) {
    return GetParticularPluralString (msgctxt, msgid, msgidPlural, n, null);
  }

  public virtual string GetParticularPluralString (string msgctxt, string msgid,
                                                   string msgidPlural, long n,
                                                   CultureInfo culture) {
    foreach (TralatoResourceSet set in Chain (culture, true)) {
      string s = set.GetParticularPluralString (msgctxt, msgid, msgidPlural, n);
      if (s != null)
        return s;
    }
    return n == 1 ? msgid : msgidPlural;
  }
}

}
