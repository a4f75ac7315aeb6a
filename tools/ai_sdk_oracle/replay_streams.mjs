// Serves each recorded stream of tests/fixtures/ai from a loopback server to the official
// SDK of its protocol and writes what the SDK made of it (text, reasoning, tool calls,
// stop reason, usage, or the error it raised) to tests/fixtures/ai/sdk_streams.json.
import http from "node:http";
import { readFileSync, writeFileSync } from "node:fs";
import OpenAI from "openai";
import Anthropic from "@anthropic-ai/sdk";
import { GoogleGenAI } from "@google/genai";

const FIXTURES = "../../tests/fixtures/ai";
let body = "";
const server = http.createServer((req, res) => {
  req.resume();
  req.on("end", () => {
    res.writeHead(200, { "content-type": "text/event-stream" });
    res.end(body);
  });
});
await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
const base = `http://127.0.0.1:${server.address().port}`;

const compact = (v) => JSON.stringify(v ?? {});
const result = {};

async function openai(file) {
  const client = new OpenAI({ apiKey: "k", baseURL: `${base}/v1`, maxRetries: 0 });
  const out = { text: "", calls: [], stop: null, usage: null, error: null };
  try {
    const stream = client.chat.completions.stream({ model: "m", messages: [{ role: "user", content: "q" }] });
    const final = await stream.finalChatCompletion();
    const message = final.choices[0].message;
    out.text = message.content ?? "";
    out.calls = (message.tool_calls ?? []).map((c) => ({ id: c.id, name: c.function.name, args: c.function.arguments }));
    out.stop = final.choices[0].finish_reason;
    out.usage = final.usage ? [final.usage.prompt_tokens, final.usage.completion_tokens] : null;
  } catch (e) {
    out.error = String(e.message ?? e);
  }
  result[file] = out;
}

async function anthropic(file) {
  const client = new Anthropic({ apiKey: "k", baseURL: base, maxRetries: 0 });
  const out = { text: "", calls: [], stop: null, usage: null, error: null };
  try {
    const stream = client.messages.stream({ model: "m", max_tokens: 64, messages: [{ role: "user", content: "q" }] });
    const final = await stream.finalMessage();
    for (const block of final.content) {
      if (block.type === "text") out.text += block.text;
      if (block.type === "tool_use") out.calls.push({ id: block.id, name: block.name, args: compact(block.input) });
    }
    out.stop = final.stop_reason;
    out.usage = [final.usage.input_tokens, final.usage.output_tokens];
  } catch (e) {
    out.error = String(e.message ?? e);
  }
  result[file] = out;
}

async function gemini(file) {
  const ai = new GoogleGenAI({ apiKey: "k", httpOptions: { baseUrl: base } });
  const out = { text: "", reasoning: "", calls: [], stop: null, usage: null, error: null };
  try {
    const stream = await ai.models.generateContentStream({ model: "m", contents: "q" });
    for await (const chunk of stream) {
      const candidate = chunk.candidates?.[0];
      for (const part of candidate?.content?.parts ?? []) {
        if (part.functionCall) out.calls.push({ id: "", name: part.functionCall.name, args: compact(part.functionCall.args) });
        if (typeof part.text === "string") {
          if (part.thought) out.reasoning += part.text;
          else out.text += part.text;
        }
      }
      if (candidate?.finishReason) out.stop ??= candidate.finishReason;
      if (chunk.usageMetadata) out.usage = [chunk.usageMetadata.promptTokenCount ?? -1, chunk.usageMetadata.candidatesTokenCount ?? -1];
    }
  } catch (e) {
    out.error = String(e.message ?? e);
  }
  result[file] = out;
}

const runs = {
  "openai_tools.sse": openai,
  "openai_stream_error.sse": openai,
  "anthropic_tool_use.sse": anthropic,
  "gemini_function_call.sse": gemini,
  "gemini_stream_error.sse": gemini,
};
for (const [file, run] of Object.entries(runs)) {
  body = readFileSync(`${FIXTURES}/${file}`, "utf8");
  await run(file);
}
server.close();
writeFileSync(`${FIXTURES}/sdk_streams.json`, JSON.stringify(result, null, 1) + "\n");
console.log(JSON.stringify(result, null, 1));
