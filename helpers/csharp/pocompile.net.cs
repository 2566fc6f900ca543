// Writes a .resources file from the messages that pocompile --csharp-resources
// sends on standard input: for each entry the msgid, a NUL, the
// translation and a NUL, all UTF-8.
// Usage: mono pocompile.net.exe OUTPUT  ("-" writes standard output)
// The file is written to a temporary name beside OUTPUT and renamed when
// complete, so a failure never leaves a half-written file.  Exit status 1
// on bad input or a write error.
using System;
using System.Collections;
using System.IO;
using System.Resources;
using System.Text;

public class PocompileNet {
  private static int Fail (string message) {
    Console.Error.WriteLine ("pocompile.net: " + message);
    return 1;
  }

  public static int Main (string[] args) {
    if (args.Length != 1)
      return Fail ("usage: pocompile.net OUTPUT");
    string output = args[0];

    MemoryStream input = new MemoryStream ();
    using (Stream stdin = Console.OpenStandardInput ())
      stdin.CopyTo (input);
    byte[] data = input.ToArray ();

    UTF8Encoding utf8 = new UTF8Encoding (false, true);
    MemoryStream result = new MemoryStream ();
    try {
      ResourceWriter writer = new ResourceWriter (result);
      int start = 0;
      string key = null;
      for (int i = 0; i < data.Length; i++) {
        if (data[i] != 0)
          continue;
        string s = utf8.GetString (data, start, i - start);
        start = i + 1;
        if (key == null) {
          key = s;
        } else {
          writer.AddResource (key, s);
          key = null;
        }
      }
      if (start != data.Length || key != null)
        return Fail ("the input ends inside an entry");
      writer.Generate ();
    } catch (ArgumentException e) {
      return Fail (e.Message);
    }
    byte[] bytes = result.ToArray ();

    if (output == "-") {
      try {
        using (Stream stdout = Console.OpenStandardOutput ())
          stdout.Write (bytes, 0, bytes.Length);
      } catch (IOException e) {
        return Fail ("error while writing standard output: " + e.Message);
      }
      return 0;
    }
    string full = Path.GetFullPath (output);
    string temp = Path.Combine (Path.GetDirectoryName (full),
                                "." + Path.GetFileName (full) + "." +
                                Path.GetRandomFileName () + ".tmp");
    try {
      bool replacing = File.Exists (full);
      // A copy of the old file first, so that the new one keeps its
      // permissions.
      if (replacing)
        File.Copy (full, temp, false);
      using (FileStream s = new FileStream (temp, replacing ? FileMode.Truncate : FileMode.CreateNew))
        s.Write (bytes, 0, bytes.Length);
      if (replacing)
        File.Replace (temp, full, null);
      else
        File.Move (temp, full);
    } catch (Exception e) {
      try {
        File.Delete (temp);
      } catch (Exception) {
      }
      return Fail ("cannot write \"" + output + "\": " + e.Message);
    }
    return 0;
  }
}
